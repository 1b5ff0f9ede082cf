// The tables and columns of the library's file, each name written once, and the pieces of the
// statements made of them. Values are bound by name, to a column's placeholder.
#pragma once

#include <QList>
#include <QString>

namespace library::tables {

struct Column {
    explicit Column(const QString& column) : name(column), placeholder(u':' + column) {}
    QString name;
    QString placeholder; // ":name"
};

namespace items {
inline const QString Table = QStringLiteral("items");
inline const Column Id{QStringLiteral("id")};
inline const Column Market{QStringLiteral("market")};
inline const Column ItemId{QStringLiteral("item_id")};
inline const Column SellerId{QStringLiteral("seller_id")};
inline const Column Title{QStringLiteral("title")};
inline const Column FirstCollected{QStringLiteral("first_collected")};
inline const Column LastCollected{QStringLiteral("last_collected")};
} // namespace items

namespace ratings {
inline const QString Table = QStringLiteral("ratings");
inline const Column Item{QStringLiteral("item")};
inline const Column Key{QStringLiteral("key")};
inline const Column RatingId{QStringLiteral("rating_id")};
inline const Column Grade{QStringLiteral("grade")};
inline const Column DateText{QStringLiteral("date_text")};
inline const Column Date{QStringLiteral("date")};
inline const Column Comment{QStringLiteral("comment")};
inline const Column FollowUp{QStringLiteral("follow_up")};
inline const Column Nickname{QStringLiteral("nickname")};
inline const Column Credit{QStringLiteral("credit")};
inline const Column Variant{QStringLiteral("variant")};
inline const Column Page{QStringLiteral("page")};
inline const Column Run{QStringLiteral("run")};
inline const Column Place{QStringLiteral("place")};
inline const Column FirstSeen{QStringLiteral("first_seen")};
inline const Column LastSeen{QStringLiteral("last_seen")};
inline const Column Anonymous{QStringLiteral("anonymous")};
inline const Column Updated{QStringLiteral("updated")};
} // namespace ratings

namespace runs {
inline const QString Table = QStringLiteral("runs");
inline const Column Id{QStringLiteral("id")};
inline const Column Item{QStringLiteral("item")};
inline const Column Started{QStringLiteral("started")};
inline const Column Ended{QStringLiteral("ended")};
inline const Column FirstPage{QStringLiteral("first_page")};
inline const Column LastPage{QStringLiteral("last_page")};
inline const Column EndKind{QStringLiteral("end_kind")};
inline const Column LastPageReached{QStringLiteral("last_page_reached")};
inline const Column NewRatings{QStringLiteral("new_ratings")};
} // namespace runs

namespace watches {
inline const QString Table = QStringLiteral("watches");
inline const Column Id{QStringLiteral("id")};
inline const Column Market{QStringLiteral("market")};
inline const Column ItemId{QStringLiteral("item_id")};
inline const Column EverySeconds{QStringLiteral("every_seconds")};
inline const Column RatingAddress{QStringLiteral("rating_address")};
inline const Column SellerId{QStringLiteral("seller_id")};
inline const Column Added{QStringLiteral("added")};
inline const Column LastChecked{QStringLiteral("last_checked")};
inline const Column LastOutcome{QStringLiteral("last_outcome")};
inline const Column LastNewRatings{QStringLiteral("last_new_ratings")};
inline const Column NextDue{QStringLiteral("next_due")};
inline const Column JudgedThrough{QStringLiteral("judged_through")};
inline const Column BaselineThrough{QStringLiteral("baseline_through")};
inline const Column ClaimOwner{QStringLiteral("claim_owner")};
inline const Column ClaimUntil{QStringLiteral("claim_until")};
} // namespace watches

namespace alerts {
inline const QString Table = QStringLiteral("alerts");
inline const Column Id{QStringLiteral("id")};
inline const Column Item{QStringLiteral("item")};
inline const Column Kind{QStringLiteral("kind")};
inline const Column Term{QStringLiteral("term")};
inline const Column Raised{QStringLiteral("raised")};
inline const Column Seen{QStringLiteral("seen")};
} // namespace alerts

namespace alertRatings {
inline const QString Table = QStringLiteral("alert_ratings");
inline const Column Alert{QStringLiteral("alert")};
inline const Column Place{QStringLiteral("place")};
inline const Column Key{QStringLiteral("key")};
} // namespace alertRatings

namespace pausedMarkets {
inline const QString Table = QStringLiteral("paused_markets");
inline const Column Market{QStringLiteral("market")};
inline const Column Outcome{QStringLiteral("outcome")};
inline const Column Since{QStringLiteral("since")};
} // namespace pausedMarkets

// Values bound to no column of their own.
namespace parameters {
inline const Column Now{QStringLiteral("now")};
inline const Column RecentSince{QStringLiteral("recent_since")};
inline const Column From{QStringLiteral("judged_from")};
inline const Column Limit{QStringLiteral("limit")};
} // namespace parameters

// "a, b", each name after `prefix` ("t." for a table's alias).
QString names(const QList<Column>& columns, const QString& prefix = {});
// "a = :a, b = :b", for SET.
QString assigned(const QList<Column>& columns);
// "a = :a, else the stored a where :a is empty", for SET.
QString takenUnlessEmpty(const Column& column);
// "a = :a AND b = :b", for WHERE.
QString matching(const QList<Column>& columns);
// "INSERT INTO table (a, b) VALUES (:a, :b)".
QString insertInto(const QString& table, const QList<Column>& columns);

} // namespace library::tables
