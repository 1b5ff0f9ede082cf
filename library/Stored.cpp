/*
 * Reads an item and its stored ratings back out of the library file through Qt SQL. A
 * StoredReading opens a transaction when it is built and commits it when destroyed, so every read
 * in between sees one state of the file. The constructor finds the item's row and reads the file's
 * version to learn whether ratings keep an anonymity flag. Each later read filters on that row id,
 * keeps its error in error_, and does nothing once a read has failed. readItem drives one reading:
 * the ratings first, then whole(); readItems totals every item in a single grouped query.
 */
#include "library/Stored.h"

#include "library/Schema.h"
#include "library/Tables.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

namespace schema = library::schema;
using namespace library::tables;

// Pages a run saved, and whether the item's last page was among them.
struct Covered {
    qint64 first = 0, last = 0;
    bool lastPageReached = false;
};

// Whether the runs together saved every page from 1 to the item's last page.
bool isWhole(QList<Covered> runs) {
    // Sorted by first page, each run that starts at or before reach + 1 extends the span saved
    // from page 1. A gap stops the walk, and runs after it are ignored. Example: {1–3}, {4–6, last
    // page} gives reach 6, so the result is true. {1–3}, {5–6, last page} stops at 5 > 4 with
    // reach 3, so it is false. An empty list is false.
    std::sort(runs.begin(), runs.end(),
              [](const Covered& a, const Covered& b) { return a.first < b.first; });
    qint64 reach = 0; // pages 1 to reach were saved
    for (const Covered& run : runs) {
        if (run.first > reach + 1)
            break;
        reach = std::max(reach, run.last);
    }
    // At least one run must have reached the item's last page, and that page must lie inside the
    // span saved from page 1.
    return std::any_of(runs.cbegin(), runs.cend(), [reach](const Covered& run) {
        return run.lastPageReached && run.last <= reach;
    });
}

} // namespace

namespace library {

// Always yields eleven columns, the eleventh being the flag or a literal NULL, so ratingFrom() can
// read first + 10 whatever the file's version.
QString ratingColumns(bool anonymityKept, const QString& prefix) {
    return names({ratings::RatingId, ratings::Grade, ratings::DateText, ratings::Date,
                  ratings::Comment, ratings::FollowUp, ratings::Nickname, ratings::Credit,
                  ratings::Variant, ratings::Page},
                 prefix) +
           u", " + (anonymityKept ? prefix + ratings::Anonymous.name : QStringLiteral("NULL"));
}

// Positions follow ratingColumns() exactly. Reordering one without the other shifts every field.
Rating ratingFrom(const QSqlQuery& query, int first) {
    Rating r;
    r.id = query.value(first).toString();
    r.grade = schema::gradeFrom(query.value(first + 1));
    r.dateText = query.value(first + 2).toString();
    r.date = schema::dateFrom(query.value(first + 3));
    r.comment = query.value(first + 4).toString();
    r.followUp = query.value(first + 5).toString();
    r.nickname = query.value(first + 6).toString();
    r.credit = query.value(first + 7).toString();
    r.variant = query.value(first + 8).toString();
    r.page = query.value(first + 9).toLongLong();
    r.anonymous = schema::anonymityFrom(query.value(first + 10));
    return r;
}

// The busy timeout is given in milliseconds. A file of any other version, older or newer, is
// closed and refused.
bool openForReading(QSqlDatabase& db, const QString& path, std::chrono::milliseconds lockWait) {
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=") +
                         QString::number(lockWait.count()));
    if (!db.open())
        return false;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next() &&
        query.value(0).toInt() == schema::Version)
        return true;
    query.finish();
    db.close();
    return false;
}

// No row and a failed exec both return none. Only query.lastError() tells them apart.
std::optional<ItemRow> findItem(QSqlQuery& query, Market market, const QString& itemId) {
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(names({items::Id, items::SellerId, items::Title}), items::Table,
                           matching({items::Market, items::ItemId})));
    query.bindValue(items::Market.placeholder, schema::marketName(market));
    query.bindValue(items::ItemId.placeholder, schema::textValue(itemId));
    if (!query.exec() || !query.next())
        return std::nullopt;
    ItemRow found{query.value(0).toLongLong(),
                  {market, itemId, query.value(1).toString(), query.value(2).toString()}};
    query.finish();
    return found;
}

StoredReading::StoredReading(QSqlDatabase db, Market market, const QString& itemId)
    : db_(std::move(db)) {
    // Every read until the destructor's commit shares this transaction, and so sees the same
    // state.
    db_.transaction();
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    found_ = findItem(query, market, itemId);
    if (!found_) {
        // Where the item is simply absent, this error stays invalid, so found() is false while
        // failed() is false too.
        error_ = query.lastError();
        return;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error_ = query.lastError();
        return;
    }
    // This connection may be to a file of any version, not only one opened by openForReading().
    // Versions 2 and up have the anonymous column.
    anonymityKept_ = query.value(0).toInt() >= 2;
}

StoredReading::~StoredReading() {
    db_.commit();
}

bool StoredReading::whole() {
    if (!found_ || failed())
        return false;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // Runs with a NULL first page are skipped and add nothing to the coverage.
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 IS NOT NULL")
                      .arg(names({runs::FirstPage, runs::LastPage, runs::LastPageReached}),
                           runs::Table, matching({runs::Item}), runs::FirstPage.name));
    query.bindValue(runs::Item.placeholder, found_->id);
    if (!query.exec()) {
        error_ = query.lastError();
        return false;
    }
    QList<Covered> runs;
    while (query.next())
        runs.append(
            {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toBool()});
    return isWhole(runs);
}

std::optional<StoredCounts> StoredReading::counts(Counting counting) {
    if (!found_ || failed())
        return std::nullopt;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // A buyer is anonymous by the rating's own flag where it has one, else by a masked
    // nickname, as isAnonymous() tells.
    const QString anonymous =
        QStringLiteral("coalesce(%1, instr(%2, '*') > 0)")
            .arg(anonymityKept_ ? ratings::Anonymous.name : QStringLiteral("NULL"),
                 ratings::Nickname.name);
    // The literal zeros keep the page columns at indices 5 and 6 in both modes. total() returns
    // 0.0 rather than NULL when there are no rows, and min() and max() give NULL, which reads as
    // 0.
    const QString graded =
        counting == Counting::WithGrades
            ? QStringLiteral("total(%1 = 1), total(%1 = 0), total(%1 = -1), total(NOT %2)")
                  .arg(ratings::Grade.name, anonymous)
            : QStringLiteral("0, 0, 0, 0");
    query.prepare(QStringLiteral("SELECT count(*), %1, min(%2), max(%2) FROM %3 WHERE %4")
                      .arg(graded, ratings::Page.name, ratings::Table, matching({ratings::Item})));
    query.bindValue(ratings::Item.placeholder, found_->id);
    if (!query.exec() || !query.next()) {
        error_ = query.lastError();
        return std::nullopt;
    }
    return StoredCounts{query.value(0).toLongLong(), query.value(1).toLongLong(),
                        query.value(2).toLongLong(), query.value(3).toLongLong(),
                        query.value(4).toLongLong(), query.value(5).toLongLong(),
                        query.value(6).toLongLong()};
}

bool StoredReading::forEachRating(RatingOrder order, From from,
                                  const std::function<void(Rating&)>& take, qsizetype limit) {
    if (!found_ || failed())
        return false;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // DESC is applied to all three keys when reading from the top. Run, page and place in
    // ascending order is the bottom of LatestRunOnTop.
    const QList<Column> sorted = order == RatingOrder::LatestRunOnTop
                                     ? QList<Column>{ratings::Run, ratings::Page, ratings::Place}
                                     : QList<Column>{ratings::Page, ratings::Run, ratings::Place};
    const QString direction = from == From::Top ? QStringLiteral(" DESC") : QString();
    // No LIMIT unless one is wanted: even LIMIT -1 makes SQLite sort a million rows slower.
    query.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4%5")
            .arg(ratingColumns(anonymityKept_), ratings::Table, matching({ratings::Item}),
                 sorted[0].name + direction + u", " + sorted[1].name + direction + u", " +
                     sorted[2].name + direction,
                 limit < 0 ? QString() : QStringLiteral(" LIMIT ") + QString::number(limit)));
    // A limit of 0 yields no rows. Only a negative limit omits the clause.
    query.bindValue(ratings::Item.placeholder, found_->id);
    if (!query.exec()) {
        error_ = query.lastError();
        return false;
    }
    // A single Rating is reassigned on every row. take may change it without affecting the next
    // row.
    Rating r;
    while (query.next()) {
        r = ratingFrom(query);
        take(r);
    }
    // A step that failed ends the rows as the last one would.
    error_ = query.lastError();
    return !failed();
}

bool StoredReading::forEachNickname(const std::function<void(const QString&)>& take) {
    if (!found_ || failed())
        return false;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // Ascending page, run and place is ByPage read from its bottom.
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4, %5, %6")
                      .arg(ratings::Nickname.name, ratings::Table, matching({ratings::Item}),
                           ratings::Page.name, ratings::Run.name, ratings::Place.name));
    query.bindValue(ratings::Item.placeholder, found_->id);
    if (!query.exec()) {
        error_ = query.lastError();
        return false;
    }
    while (query.next())
        take(query.value(0).toString());
    error_ = query.lastError();
    return !failed();
}

QList<Library::StoredItem> readItems(const QSqlDatabase& db) {
    QList<Library::StoredItem> items;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The LEFT JOIN keeps items that have no ratings. Their count is 0, and their sums are NULL,
    // which reads as 0. Ties on last collected are broken by row id, newest first. A failed exec
    // returns the same empty list as a file with no items.
    if (!query.exec(QStringLiteral("SELECT %1, count(r.%2), sum(r.%3 = 1), sum(r.%3 = 0), "
                                   "sum(r.%3 = -1) FROM %4 i LEFT JOIN %5 r ON r.%2 = i.%6 "
                                   "GROUP BY i.%6 ORDER BY i.%7 DESC, i.%6 DESC")
                        .arg(names({items::Market, items::ItemId, items::SellerId, items::Title,
                                    items::FirstCollected, items::LastCollected},
                                   QStringLiteral("i.")),
                             ratings::Item.name, ratings::Grade.name, items::Table, ratings::Table,
                             items::Id.name, items::LastCollected.name)))
        return items;
    while (query.next()) {
        Library::StoredItem stored;
        // Any stored market name other than Tmall's reads as Taobao.
        stored.item.market = query.value(0).toString() == schema::marketName(Market::Tmall)
                                 ? Market::Tmall
                                 : Market::Taobao;
        stored.item.itemId = query.value(1).toString();
        stored.item.sellerId = query.value(2).toString();
        stored.item.title = query.value(3).toString();
        stored.firstCollected = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong());
        stored.lastCollected = QDateTime::fromMSecsSinceEpoch(query.value(5).toLongLong());
        stored.ratings = query.value(6).toLongLong();
        stored.good = query.value(7).toLongLong();
        stored.neutral = query.value(8).toLongLong();
        stored.bad = query.value(9).toLongLong();
        items.append(stored);
    }
    return items;
}

std::optional<Library::StoredRatings> readItem(QSqlDatabase db, Market market,
                                               const QString& itemId) {
    // The reading's destructor commits when this function returns, on every path.
    StoredReading reading(std::move(db), market, itemId);
    if (!reading.found())
        return std::nullopt;
    Library::StoredRatings stored;
    stored.item = reading.item();
    if (!reading.forEachRating(RatingOrder::LatestRunOnTop, From::Top,
                               [&stored](Rating& r) { stored.ratings.append(r); }))
        return std::nullopt;
    stored.whole = reading.whole();
    // whole() returns false both for an incomplete item and for a failed read. The failed check is
    // what tells the two apart.
    if (reading.failed())
        return std::nullopt;
    return stored;
}

} // namespace library
