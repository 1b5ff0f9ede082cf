#include "cli/Output.h"

#include "core/Rates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace {

// A cell on one TSV line: tabs and line breaks would split it.
QString tsvCell(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// One JSON value as compact text.
QString json(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Keys in a fixed order, which QJsonObject would sort.
QString jsonObject(const QList<QPair<const char*, QString>>& members) {
    QStringList parts;
    for (const auto& [key, value] : members)
        parts << json(QString::fromLatin1(key)) + u':' + value;
    return u'{' + parts.join(u',') + u'}';
}

// The nicknames of the CR LF + nickname entries.
QStringList buyerNameList(const QString& buyerNames) {
    if (buyerNames.isEmpty())
        return {};
    return buyerNames.sliced(2).split(QStringLiteral("\r\n"));
}

} // namespace

QString tsv(const Collection& collection) {
    QString out =
        QStringLiteral("number\trating\tcomment\tnickname\tcredit\tdate\tsku\tfollow_up\tid\n");
    for (qsizetype row = 0; row < collection.rowCount(); ++row) {
        const Rating& r = collection.row(row);
        QStringList cells;
        for (const QString& field :
             {QString::number(collection.rowNumber(row)), gradeWord(r.grade), r.comment, r.nickname,
              r.credit, r.dateText, r.variant, r.followUp, r.id})
            cells << tsvCell(field);
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

QString jsonDocument(const Collection& collection, const RunReport& report) {
    QStringList rows;
    for (qsizetype row = 0; row < collection.rowCount(); ++row) {
        const Rating& r = collection.row(row);
        rows << jsonObject({{"no", json(QString::number(collection.rowNumber(row)))},
                            {"rating", json(gradeWord(r.grade))},
                            {"comment", json(r.comment)},
                            {"nick", json(r.nickname)},
                            {"credit", json(r.credit)},
                            {"date", json(r.dateText)},
                            {"sku", json(r.variant)},
                            {"follow_up", json(r.followUp)},
                            {"id", json(r.id)}});
    }
    const Item& item = collection.item();
    QList<QPair<const char*, QString>> members = {
        {"item_id", json(item.itemId)},
        {"seller_id", json(item.sellerId)},
        {"title", json(item.title)},
        {"page", json(QString::number(report.page))},
        {"rating_address", json(report.ratingAddress)},
        {"rows", u'[' + rows.join(u',') + u']'},
        {"users", QString::number(collection.rowCount())},
        {"good", QString::number(collection.good())},
        {"neutral", QString::number(collection.neutral())},
        {"bad", QString::number(collection.bad())},
        {"buyer_names", json(QJsonArray::fromStringList(buyerNameList(collection.buyerNames())))}};
    if (report.overPages) {
        const QString pages = collection.firstPage() == 0 ? QStringLiteral("null")
                                                          : json(QStringLiteral("%1-%2")
                                                                     .arg(collection.firstPage())
                                                                     .arg(collection.lastPage()));
        const std::optional<QString> advice = collection.advice();
        members.append({"pages", pages});
        members.append({"last_page_reached", collection.lastPageReached()
                                                 ? QStringLiteral("true")
                                                 : QStringLiteral("false")});
        members.append({"advice", advice ? json(*advice) : QStringLiteral("null")});
        // Some items' ratings carry no grade at all: no advice can be read from them.
        const bool ungraded = collection.records() > 0 && !collection.hasGrades();
        members.append({"classes", ungraded ? QStringLiteral("false") : QStringLiteral("true")});
        members.append({"stopped_at", collection.resumePage() != 0
                                          ? QString::number(collection.resumePage())
                                          : QStringLiteral("null")});
    }
    if (report.library)
        members.append({"new_ratings", report.newRatings ? QString::number(*report.newRatings)
                                                         : QStringLiteral("null")});
    return jsonObject(members) + u'\n';
}

QString analysisJson(const analysis::Analysis& figures) {
    const auto number = [](qint64 n) { return QString::number(n); };
    // A share, ratio or rate with its one decimal, as the window shows it.
    const auto tenths = [](std::optional<qint64> t) {
        return t ? tenthsText(*t) : QStringLiteral("null");
    };
    QStringList months;
    for (const analysis::MonthCounts& m : figures.months)
        months << jsonObject({{"month", json(m.month.toString(u"yyyy-MM"))},
                              {"good", number(m.good)},
                              {"neutral", number(m.neutral)},
                              {"bad", number(m.bad)},
                              {"unclassified", number(m.unclassified)},
                              {"neutral_bad_share", tenths(m.neutralBadShare)}});
    QStringList variants;
    for (const analysis::VariantCounts& v : figures.variants)
        variants << jsonObject({{"variant", json(v.variant)},
                                {"count", number(v.count)},
                                {"neutral_bad", number(v.neutralBad)},
                                {"neutral_bad_share", tenths(v.neutralBadShare)}});
    QStringList terms;
    for (const analysis::TermCounts& t : figures.terms)
        terms << jsonObject({{"term", json(t.term)},
                             {"neutral_bad", number(t.neutralBad)},
                             {"good", number(t.good)},
                             {"ratio", tenths(t.shareRatio)}});
    return jsonObject(
               {{"months", u'[' + months.join(u',') + u']'},
                {"undated", number(figures.undated)},
                {"variants", u'[' + variants.join(u',') + u']'},
                {"terms", u'[' + terms.join(u',') + u']'},
                {"classes", figures.graded ? QStringLiteral("true") : QStringLiteral("false")},
                {"good_rate", tenths(figures.goodRate)}}) +
           u'\n';
}
