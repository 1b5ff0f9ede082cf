#include "library/Stored.h"

#include "library/Schema.h"
#include "library/Tables.h"

#include <QScopeGuard>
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
    std::sort(runs.begin(), runs.end(),
              [](const Covered& a, const Covered& b) { return a.first < b.first; });
    qint64 reach = 0; // pages 1 to reach were saved
    for (const Covered& run : runs) {
        if (run.first > reach + 1)
            break;
        reach = std::max(reach, run.last);
    }
    return std::any_of(runs.cbegin(), runs.cend(), [reach](const Covered& run) {
        return run.lastPageReached && run.last <= reach;
    });
}

} // namespace

namespace library {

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

std::optional<Library::StoredRatings> readItem(QSqlDatabase db, Market market,
                                               const QString& itemId) {
    // One snapshot: a page the writer commits meanwhile is in all three reads or in none.
    db.transaction();
    const auto done = qScopeGuard([&db] { db.commit(); });
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const std::optional<ItemRow> found = findItem(query, market, itemId);
    if (!found)
        return std::nullopt;
    const qint64 row = found->id;
    Library::StoredRatings stored;
    stored.item = found->item;

    // A file of version 1, read where it may not be upgraded, keeps no anonymity flag.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return std::nullopt;
    const QString anonymous =
        query.value(0).toInt() >= 2 ? ratings::Anonymous.name : QStringLiteral("NULL");
    query.finish();
    query.prepare(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5 DESC, %6 DESC, %7 DESC")
            .arg(names({ratings::RatingId, ratings::Grade, ratings::DateText, ratings::Date,
                        ratings::Comment, ratings::FollowUp, ratings::Nickname, ratings::Credit,
                        ratings::Variant, ratings::Page}),
                 anonymous, ratings::Table, matching({ratings::Item}), ratings::Run.name,
                 ratings::Page.name, ratings::Place.name));
    query.bindValue(ratings::Item.placeholder, row);
    if (!query.exec())
        return std::nullopt;
    while (query.next()) {
        Rating r;
        r.id = query.value(0).toString();
        r.grade = schema::gradeFrom(query.value(1));
        r.dateText = query.value(2).toString();
        r.date = schema::dateFrom(query.value(3));
        r.comment = query.value(4).toString();
        r.followUp = query.value(5).toString();
        r.nickname = query.value(6).toString();
        r.credit = query.value(7).toString();
        r.variant = query.value(8).toString();
        r.page = query.value(9).toLongLong();
        r.anonymous = schema::anonymityFrom(query.value(10));
        stored.ratings.append(std::move(r));
    }
    query.finish();

    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 IS NOT NULL")
                      .arg(names({runs::FirstPage, runs::LastPage, runs::LastPageReached}),
                           runs::Table, matching({runs::Item}), runs::FirstPage.name));
    query.bindValue(runs::Item.placeholder, row);
    if (!query.exec())
        return std::nullopt;
    QList<Covered> runs;
    while (query.next())
        runs.append(
            {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toBool()});
    stored.whole = isWhole(runs);
    return stored;
}

} // namespace library
