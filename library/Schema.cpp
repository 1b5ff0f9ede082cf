// The file, version 3 (PRAGMA user_version). Times are milliseconds since 1970 UTC.
//
// items    one row per item: id, market ('taobao' or 'tmall'), item_id, seller_id, title,
//          first_collected and last_collected (when the first and the latest run began);
//          unique (market, item_id).
// ratings  one row per rating of an item: item (items.id); key, unique per item: the page's
//          rating id, or for a rating without one 'sha1:' and the hex SHA-1 of its nickname,
//          date text, comment and variant; then every field of a rating: rating_id (empty
//          where the page has none), grade (1 good, 0 neutral, -1 bad, NULL none), date_text,
//          date (yyyy-MM-dd, NULL where the text names no day), comment and follow_up (raw, as
//          the page has them), nickname, credit, variant, page (where it was first seen); run
//          (runs.id of the run that first saw it) and place (its index on that page), whose
//          order, all three descending, is the window's list order; first_seen, last_seen;
//          since version 2: anonymous (1 or 0 as the rating says whether the buyer chose to be
//          anonymous, NULL where it does not say) and updated (when grade, follow_up, credit
//          or variant last changed, NULL while they never did); the keys of ratings without an
//          id are those of ratingKeys().
// runs     one row per collection run: id, item, started, ended (NULL while it goes on, or
//          when the program died during it), first_page and last_page (the pages saved, NULL
//          while none was), end_kind (the RunEnd kind's name, NULL until it ended),
//          last_page_reached (1 when the item's last page was among the pages), new_ratings.
// Since version 3, the watch list:
// watches  one row per item checked on a schedule: id, market and item_id (the item, which
//          the library may not hold yet), every_seconds (how often it is checked),
//          rating_address and seller_id (what page 1 of its ratings is asked for with; empty
//          where not known), added; last_checked, last_outcome (the RunEnd kind's name) and
//          last_new_ratings of the latest check, NULL while none ended; next_due (NULL: at
//          once); judged_through (runs.id: the item's ratings first stored by this run or an
//          earlier one were judged for alerts; NULL until the first check stored its ratings
//          as the baseline) and baseline_through (the same, as that first check left it);
//          claim_owner and claim_until (the program checking it now, and until when its claim
//          holds if it dies); unique (market, item_id).
// alerts   one row per alert: id, item (items.id), kind (the Alert kind's name), term (of a
//          recurring term, else empty), raised, seen (when the user saw it, NULL while not).
// alert_ratings  the ratings that raised an alert: alert (alerts.id), place (their order),
//          key (ratings.key of the alert's item).
// paused_markets  one row per marketplace whose checks wait for the user: market, outcome
//          (the RunEnd kind's name of the check that paused them), since.
#include "library/Schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <tuple>

namespace library::schema {

namespace {

// The steps write their names out, as the version each brings a file to had them: a step stays
// as it was released, whatever later versions call things.
const QStringList kVersion1 = {
    QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, market TEXT NOT NULL, "
                   "item_id TEXT NOT NULL, seller_id TEXT NOT NULL, title TEXT NOT NULL, "
                   "first_collected INTEGER NOT NULL, last_collected INTEGER NOT NULL, "
                   "UNIQUE (market, item_id))"),
    QStringLiteral("CREATE TABLE ratings (item INTEGER NOT NULL, key TEXT NOT NULL, "
                   "rating_id TEXT NOT NULL, grade INTEGER, date_text TEXT NOT NULL, date TEXT, "
                   "comment TEXT NOT NULL, follow_up TEXT NOT NULL, nickname TEXT NOT NULL, "
                   "credit TEXT NOT NULL, variant TEXT NOT NULL, page INTEGER NOT NULL, "
                   "run INTEGER NOT NULL, place INTEGER NOT NULL, first_seen INTEGER NOT NULL, "
                   "last_seen INTEGER NOT NULL, UNIQUE (item, key))"),
    QStringLiteral("CREATE INDEX ratings_in_list_order ON ratings (item, run, page, place)"),
    QStringLiteral("CREATE TABLE runs (id INTEGER PRIMARY KEY, item INTEGER NOT NULL, "
                   "started INTEGER NOT NULL, ended INTEGER, first_page INTEGER, "
                   "last_page INTEGER, end_kind TEXT, "
                   "last_page_reached INTEGER NOT NULL DEFAULT 0, "
                   "new_ratings INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE INDEX runs_of_item ON runs (item)"),
};

const QStringList kVersion2 = {
    QStringLiteral("ALTER TABLE ratings ADD COLUMN anonymous INTEGER"),
    QStringLiteral("ALTER TABLE ratings ADD COLUMN updated INTEGER"),
    // Out of the way of the keys given anew below.
    QStringLiteral("UPDATE ratings SET key = 'old:' || rowid WHERE rating_id = ''"),
};

const QStringList kVersion3 = {
    QStringLiteral("CREATE TABLE watches (id INTEGER PRIMARY KEY, market TEXT NOT NULL, "
                   "item_id TEXT NOT NULL, every_seconds INTEGER NOT NULL, "
                   "rating_address TEXT NOT NULL, seller_id TEXT NOT NULL, "
                   "added INTEGER NOT NULL, last_checked INTEGER, last_outcome TEXT, "
                   "last_new_ratings INTEGER, next_due INTEGER, judged_through INTEGER, "
                   "baseline_through INTEGER, claim_owner TEXT, claim_until INTEGER, "
                   "UNIQUE (market, item_id))"),
    QStringLiteral("CREATE TABLE alerts (id INTEGER PRIMARY KEY, item INTEGER NOT NULL, "
                   "kind TEXT NOT NULL, term TEXT NOT NULL, raised INTEGER NOT NULL, "
                   "seen INTEGER)"),
    QStringLiteral("CREATE INDEX alerts_of_item ON alerts (item, seen)"),
    QStringLiteral("CREATE TABLE alert_ratings (alert INTEGER NOT NULL, place INTEGER NOT NULL, "
                   "key TEXT NOT NULL, PRIMARY KEY (alert, place))"),
    QStringLiteral("CREATE TABLE paused_markets (market TEXT PRIMARY KEY, "
                   "outcome TEXT NOT NULL, since INTEGER NOT NULL)"),
};

// Every date read again as a run now reads it, on the day the rating was first seen: version 1
// put a day without a year in the year of the run, and took any year for a day.
std::optional<QSqlError> redate(QSqlDatabase& db) {
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT rowid, date_text, date, first_seen FROM ratings")))
        return rows.lastError();
    QList<std::pair<qint64, QVariant>> changed;
    while (rows.next()) {
        const QDate day =
            dateOf(rows.value(1).toString(),
                   marketDay(QDateTime::fromMSecsSinceEpoch(rows.value(3).toLongLong(), Qt::UTC)));
        const QVariant date = dateValue(day);
        if (date != rows.value(2))
            changed.append({rows.value(0).toLongLong(), date});
    }
    rows.finish();
    QSqlQuery change(db);
    change.prepare(QStringLiteral("UPDATE ratings SET date = :date WHERE rowid = :rowid"));
    for (const auto& [rowid, date] : changed) {
        change.bindValue(QStringLiteral(":date"), date);
        change.bindValue(QStringLiteral(":rowid"), rowid);
        if (!change.exec())
            return change.lastError();
    }
    return std::nullopt;
}

// The ratings without an id take the keys of ratingKeys(), each page's in the list's order.
// Version 1 told them apart by the date text as written: two copies of one rating, one from
// each date form, become one, the first seen kept.
std::optional<QSqlError> rekey(QSqlDatabase& db) {
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral(
            "SELECT rowid, item, run, page, nickname, date_text, date, comment, variant "
            "FROM ratings WHERE rating_id = '' ORDER BY item, run, page, place")))
        return rows.lastError();
    struct Row {
        qint64 rowid;
        Rating rating;
    };
    QList<QList<Row>> pages;
    std::tuple<qint64, qint64, qint64> pageOf{-1, -1, -1};
    while (rows.next()) {
        const std::tuple<qint64, qint64, qint64> here{
            rows.value(1).toLongLong(), rows.value(2).toLongLong(), rows.value(3).toLongLong()};
        if (here != pageOf || pages.isEmpty())
            pages.append(QList<Row>());
        pageOf = here;
        Rating r;
        r.nickname = rows.value(4).toString();
        r.dateText = rows.value(5).toString();
        r.date = dateFrom(rows.value(6));
        r.comment = rows.value(7).toString();
        r.variant = rows.value(8).toString();
        pages.last().append({rows.value(0).toLongLong(), std::move(r)});
    }
    rows.finish();
    QSqlQuery change(db);
    QSqlQuery drop(db);
    if (!change.prepare(
            QStringLiteral("UPDATE OR IGNORE ratings SET key = :key WHERE rowid = :rowid")) ||
        !drop.prepare(QStringLiteral("DELETE FROM ratings WHERE rowid = :rowid")))
        return change.lastError().isValid() ? change.lastError() : drop.lastError();
    for (const QList<Row>& page : pages) {
        QList<Rating> ratings;
        for (const Row& row : page)
            ratings.append(row.rating);
        const QStringList keys = ratingKeys(ratings);
        for (qsizetype i = 0; i < page.size(); ++i) {
            change.bindValue(QStringLiteral(":key"), keys[i]);
            change.bindValue(QStringLiteral(":rowid"), page[i].rowid);
            if (!change.exec())
                return change.lastError();
            if (change.numRowsAffected() > 0)
                continue;
            drop.bindValue(QStringLiteral(":rowid"), page[i].rowid);
            if (!drop.exec())
                return drop.lastError();
        }
    }
    return std::nullopt;
}

// Step n brings a file of version n to version n + 1; what SQL alone cannot do follows it.
const std::array<QStringList, Version> kSteps = {kVersion1, kVersion2, kVersion3};
std::optional<QSqlError> toVersion2(QSqlDatabase& db) {
    if (std::optional<QSqlError> failed = redate(db))
        return failed;
    return rekey(db);
}

const std::array<std::optional<QSqlError> (*)(QSqlDatabase&), Version> kAfterSteps = {
    nullptr, toVersion2, nullptr};

// The day a date names and its time as written ("20:13" or "20:13:05"), else the text itself.
QString whenOf(const Rating& rating) {
    if (!rating.date.isValid())
        return rating.dateText;
    static const QRegularExpression time(QStringLiteral("(\\d{1,2}):(\\d{2})(:\\d{2})?"));
    const QRegularExpressionMatch found = time.match(rating.dateText);
    const QString day = rating.date.toString(Qt::ISODate);
    if (!found.hasMatch())
        return day;
    return day + u' ' + found.captured(1).rightJustified(2, u'0') + u':' + found.captured(2) +
           found.captured(3);
}

// The enum value a column names; none for a NULL or a name this program does not know.
template <typename Enum> std::optional<Enum> enumFrom(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    bool known = false;
    const int found =
        QMetaEnum::fromType<Enum>().keyToValue(value.toString().toLatin1().constData(), &known);
    return known ? std::optional<Enum>(Enum(found)) : std::nullopt;
}

} // namespace

std::optional<QSqlError> upgrade(QSqlDatabase& db, int from) {
    QSqlQuery query(db);
    for (std::size_t step = std::size_t(from); step < kSteps.size(); ++step) {
        for (const QString& statement : kSteps[step])
            if (!query.exec(statement))
                return query.lastError();
        if (kAfterSteps[step])
            if (std::optional<QSqlError> failed = kAfterSteps[step](db))
                return failed;
    }
    // PRAGMA takes no bound value; the number is ours.
    if (!query.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(Version)))
        return query.lastError();
    return std::nullopt;
}

QStringList ratingKeys(const QList<Rating>& ratings) {
    QStringList keys;
    keys.reserve(ratings.size());
    QHash<QString, int> times; // how often the page listed each digest so far
    for (const Rating& rating : ratings) {
        if (!rating.id.isEmpty()) {
            keys.append(rating.id);
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const QString when = whenOf(rating);
        for (const QString* field : {&rating.nickname, &when, &rating.comment, &rating.variant}) {
            hash.addData(field->toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
        QString key = QStringLiteral("sha1:") + QString::fromLatin1(hash.result().toHex());
        const int time = ++times[key];
        if (time > 1)
            key += u'#' + QString::number(time);
        keys.append(key);
    }
    return keys;
}

QString marketName(Market market) {
    return market == Market::Tmall ? QStringLiteral("tmall") : QStringLiteral("taobao");
}

QVariant textValue(const QString& text) {
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant gradeValue(Grade grade) {
    switch (grade) {
    case Grade::Good:
        return 1;
    case Grade::Neutral:
        return 0;
    case Grade::Bad:
        return -1;
    case Grade::None:
        break;
    }
    return QVariant(QMetaType::fromType<int>());
}

Grade gradeFrom(const QVariant& value) {
    if (value.isNull())
        return Grade::None;
    switch (value.toInt()) {
    case 1:
        return Grade::Good;
    case 0:
        return Grade::Neutral;
    case -1:
        return Grade::Bad;
    default:
        return Grade::None;
    }
}

QVariant dateValue(const QDate& date) {
    if (!date.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return date.toString(Qt::ISODate);
}

QVariant anonymityValue(const std::optional<bool>& anonymous) {
    if (!anonymous)
        return QVariant(QMetaType::fromType<int>());
    return *anonymous ? 1 : 0;
}

std::optional<bool> anonymityFrom(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toInt() != 0;
}

QDate dateFrom(const QVariant& value) {
    return value.isNull() ? QDate() : QDate::fromString(value.toString(), Qt::ISODate);
}

QString endKindName(RunEnd::Kind kind) {
    return QString::fromLatin1(QMetaEnum::fromType<RunEnd::Kind>().valueToKey(int(kind)));
}

std::optional<RunEnd::Kind> endKindFrom(const QVariant& value) {
    return enumFrom<RunEnd::Kind>(value);
}

QString alertKindName(Alert::Kind kind) {
    return QString::fromLatin1(QMetaEnum::fromType<Alert::Kind>().valueToKey(int(kind)));
}

std::optional<Alert::Kind> alertKindFrom(const QVariant& value) {
    return enumFrom<Alert::Kind>(value);
}

std::optional<Market> marketFrom(const QVariant& value) {
    for (const Market market : {Market::Taobao, Market::Tmall})
        if (value.toString() == marketName(market))
            return market;
    return std::nullopt;
}

QVariant timeValue(const QDateTime& time) {
    if (!time.isValid())
        return QVariant(QMetaType::fromType<qint64>());
    return time.toMSecsSinceEpoch();
}

QDateTime timeFrom(const QVariant& value) {
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

} // namespace library::schema
