// The watch list's writes and reads, on the writer's thread and connection.
#include "library/Writer.h"

#include "library/Schema.h"
#include "library/Stored.h"
#include "library/Tables.h"

#include <QSqlQuery>

#include <utility>

using library::faultOf;
using namespace library::tables;
namespace schema = library::schema;

namespace {

// Newest first: the latest day; within a day, the ratings a later run first stored, then the
// marketplace's own order of pages and places.
QString newestFirst() {
    // Date and run sort descending and page and place ascending: two ratings from the same day,
    // one stored by run 7 and one by run 5, list run 7's first, and within run 7 page 1 place 0
    // comes before page 1 place 3.
    return QStringLiteral("%1 DESC, %2 DESC, %3, %4")
        .arg(ratings::Date.name, ratings::Run.name, ratings::Page.name, ratings::Place.name);
}

// The watch of an item, bound to its placeholders in `query`.
QString ofWatch() {
    // The condition names the market and item id placeholders, so every query built with it must
    // be followed by bindWatch() on the same query.
    return matching({watches::Market, watches::ItemId});
}

// Fills the watches::Market and watches::ItemId placeholders used by ofWatch(), or by any
// matching() list that includes those two columns.
void bindWatch(QSqlQuery& query, Market market, const QString& itemId) {
    query.bindValue(watches::Market.placeholder, schema::marketName(market));
    query.bindValue(watches::ItemId.placeholder, schema::textValue(itemId));
}

// A run id column: none for NULL.
std::optional<qint64> runFrom(const QVariant& value) {
    // A NULL judged or baseline run means the watch was never judged, and readCheckFacts stops
    // early on that empty value.
    return value.isNull() ? std::nullopt : std::optional(value.toLongLong());
}

// The item's key, first_seen and rating columns, as storedRatingFrom() takes them.
QString storedRatingColumns(const QString& prefix = {}) {
    // Column order is what storedRatingFrom() relies on: key, then first_seen, then the rating
    // columns. The optional prefix goes on every name, so the list also works for an aliased
    // table.
    return names({ratings::Key, ratings::FirstSeen}, prefix) + u", " +
           library::ratingColumns(true, prefix);
}

// Reads from column `first`: the key at first, the first_seen time at first + 1, and the rating
// from first + 2 onward, matching storedRatingColumns().
StoredRating storedRatingFrom(const QSqlQuery& query, int first = 0) {
    return {query.value(first).toString(), schema::timeFrom(query.value(first + 1)),
            library::ratingFrom(query, first + 2)};
}

} // namespace

// Every watch write below goes through here. Without prepared statements it reports openFault_ for
// path_ and runs nothing; otherwise `work` runs inside transaction(), and a Fault it returns comes
// back as a Problem from problemOf().
std::optional<library::Problem>
LibraryWriter::watchWrite(const std::function<std::optional<Fault>()>& work) {
    if (!statements_)
        return library::Problem{openFault_, path_, {}};
    if (const std::optional<Fault> fault = transaction(work))
        return problemOf(*fault);
    return std::nullopt;
}

// The upsert keys on market and item id. On a conflict, `added` is not in the update list, so the
// first time a watch was added is kept.
void LibraryWriter::saveWatch(const Library::Watch& watch, const QDateTime& added) {
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        // In the CASE, every_seconds is the row's old value, because SQL evaluates SET expressions
        // against the row before the update. For example, last checked at 1,000,000 ms with a new
        // interval of 600 s gives next due 1,600,000 ms. If last_checked is NULL, the sum and so
        // next_due are NULL.
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        // Another interval moves the next check to the last one plus the new interval.
        query.prepare(
            insertInto(watches::Table,
                       {watches::Market, watches::ItemId, watches::EverySeconds,
                        watches::RatingAddress, watches::SellerId, watches::Added}) +
            QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2 = CASE %3 WHEN %4 THEN %2 ELSE "
                           "%5 + %4 * 1000 END, %6, %7, %8")
                .arg(names({watches::Market, watches::ItemId}), watches::NextDue.name,
                     watches::EverySeconds.name, watches::EverySeconds.placeholder,
                     watches::LastChecked.name, assigned({watches::EverySeconds}),
                     takenUnlessEmpty(watches::RatingAddress),
                     takenUnlessEmpty(watches::SellerId)));
        bindWatch(query, watch.market, watch.itemId);
        query.bindValue(watches::EverySeconds.placeholder, qint64(watch.interval.count()));
        query.bindValue(watches::RatingAddress.placeholder, schema::textValue(watch.ratingAddress));
        query.bindValue(watches::SellerId.placeholder, schema::textValue(watch.sellerId));
        query.bindValue(watches::Added.placeholder, added.toMSecsSinceEpoch());
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    // The signal fires on success and on failure alike; `problem` is empty only when the write
    // committed its work.
    Q_EMIT watchSaved(watch.market, watch.itemId, problem);
}

// Each alert's ratings are deleted before the alert itself. The subquery finds alert ids through
// the alerts table, so reversing the two deletes would leave the alert_ratings rows behind with
// nothing to select them.
std::optional<LibraryWriter::Fault> LibraryWriter::removeAlerts(QSqlQuery& query, qint64 item) {
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3 FROM %4 WHERE %5)")
                      .arg(alertRatings::Table, alertRatings::Alert.name, alerts::Id.name,
                           alerts::Table, matching({alerts::Item})));
    query.bindValue(alerts::Item.placeholder, item);
    if (!exec(query))
        return faultOf(error_);
    query.prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(alerts::Table, matching({alerts::Item})));
    query.bindValue(alerts::Item.placeholder, item);
    if (!exec(query))
        return faultOf(error_);
    return std::nullopt;
}

void LibraryWriter::removeWatch(Market market, const QString& itemId) {
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        // findItem() returns nothing both when the item has no row and when the lookup fails; only
        // lastError() tells the two apart.
        const std::optional<library::ItemRow> found = library::findItem(query, market, itemId);
        if (!found && query.lastError().isValid()) {
            // failed(query) comes before faultOf(error_), which reads error_.
            failed(query);
            return faultOf(error_);
        }
        // Without an item row there can be no alerts, so only the watch row is deleted. Only the
        // item's alerts and the watch are removed here; its ratings and runs stay.
        if (found)
            if (const std::optional<Fault> fault = removeAlerts(query, found->id))
                return fault;
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(watches::Table, ofWatch()));
        bindWatch(query, market, itemId);
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    Q_EMIT watchRemoved(market, itemId, problem);
}

// Changes next_due only. A watch that no longer exists matches no row and still reports no
// problem.
void LibraryWriter::rescheduleWatch(Market market, const QString& itemId, const QDateTime& due) {
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(watches::Table, assigned({watches::NextDue}), ofWatch()));
        query.bindValue(watches::NextDue.placeholder, schema::timeValue(due));
        bindWatch(query, market, itemId);
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    // Reports through watchSaved, the same signal saveWatch uses.
    Q_EMIT watchSaved(market, itemId, problem);
}

// Reads on the reading() connection, without the write transaction. If that connection is not
// open, an empty result is emitted.
void LibraryWriter::listWatches() {
    const QSqlDatabase db = reading();
    if (!db.isOpen()) {
        Q_EMIT watchesListed(std::nullopt);
        return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Library::WatchList list;
    // Columns 0–10 are the watch's own, 11 is the item title, and 12 is the count of unseen
    // alerts. The LEFT JOIN plus coalesce yields an empty title when the item has no row yet; in
    // that case no alert row matches the NULL id, so the count is 0. Rows come back in watch id
    // order.
    const bool read = query.exec(
        QStringLiteral("SELECT %1, coalesce(i.%2, ''), (SELECT count(*) FROM %3 a WHERE a.%4 "
                       "= i.%5 AND a.%6 IS NULL) FROM %7 w LEFT JOIN %8 i ON i.%9 = w.%10 AND "
                       "i.%11 = w.%12 ORDER BY w.%13")
            .arg(names({watches::Market, watches::ItemId, watches::EverySeconds,
                        watches::RatingAddress, watches::SellerId, watches::Added,
                        watches::LastChecked, watches::LastOutcome, watches::LastNewRatings,
                        watches::NextDue, watches::JudgedThrough},
                       QStringLiteral("w.")),
                 items::Title.name, alerts::Table, alerts::Item.name, items::Id.name,
                 alerts::Seen.name, watches::Table, items::Table, items::Market.name,
                 watches::Market.name, items::ItemId.name, watches::ItemId.name, watches::Id.name));
    while (read && query.next()) {
        const std::optional<Market> market = schema::marketFrom(query.value(0));
        // A row whose market is no longer known is skipped rather than failing the whole list.
        if (!market)
            continue;
        Library::StoredWatch w;
        w.watch.market = *market;
        w.watch.itemId = query.value(1).toString();
        w.watch.interval = std::chrono::seconds(query.value(2).toLongLong());
        w.watch.ratingAddress = query.value(3).toString();
        w.watch.sellerId = query.value(4).toString();
        w.added = schema::timeFrom(query.value(5));
        w.lastChecked = schema::timeFrom(query.value(6));
        w.lastOutcome = schema::endKindFrom(query.value(7));
        w.lastNewRatings = query.value(8).toLongLong();
        w.nextDue = schema::timeFrom(query.value(9));
        // A non-NULL judged_through means at least one judgement was recorded.
        w.hasBaseline = !query.value(10).isNull();
        w.title = query.value(11).toString();
        w.unseenAlerts = query.value(12).toLongLong();
        list.watches.append(w);
    }
    // The paused markets are only read when the watch rows were read without error. They are
    // ordered by when each pause began.
    const bool paused =
        read && !query.lastError().isValid() &&
        query.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(names({pausedMarkets::Market, pausedMarkets::Outcome, pausedMarkets::Since}),
                     pausedMarkets::Table, pausedMarkets::Since.name));
    while (paused && query.next()) {
        const std::optional<Market> market = schema::marketFrom(query.value(0));
        const std::optional<RunEnd::Kind> outcome = schema::endKindFrom(query.value(1));
        // Rows whose market or outcome can't be read are left out.
        if (market && outcome)
            list.pauses.append({*market, *outcome, schema::timeFrom(query.value(2))});
    }
    // Any failure in either read yields an empty result rather than a partial list.
    if (!paused || query.lastError().isValid()) {
        Q_EMIT watchesListed(std::nullopt);
        return;
    }
    Q_EMIT watchesListed(list);
}

// Takes the watch only when it is unclaimed, already claimed by this owner_ (a renewal), or its
// claim has run out. For example, now 10,000 ms with a 30,000 ms lease sets claim_until to 40,000:
// another owner asking at 39,999 gets no row, one asking at 40,000 takes it.
void LibraryWriter::claimWatch(Library::ClaimId claim, Market market, const QString& itemId,
                               const QDateTime& now, std::chrono::milliseconds lease) {
    bool claimed = false;
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        // Under the write lock: of two programs, the second finds the first one's claim.
        query.prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND (%4 IS NULL OR %4 = %5 OR %6 <= %7)")
                .arg(watches::Table, assigned({watches::ClaimOwner, watches::ClaimUntil}),
                     ofWatch(), watches::ClaimOwner.name, watches::ClaimOwner.placeholder,
                     watches::ClaimUntil.name, parameters::Now.placeholder));
        query.bindValue(watches::ClaimOwner.placeholder, owner_);
        query.bindValue(watches::ClaimUntil.placeholder,
                        now.toMSecsSinceEpoch() + qint64(lease.count()));
        query.bindValue(parameters::Now.placeholder, now.toMSecsSinceEpoch());
        bindWatch(query, market, itemId);
        if (!exec(query))
            return faultOf(error_);
        // One affected row means this owner holds the claim. Zero means the watch is missing or
        // held by someone else.
        claimed = query.numRowsAffected() == 1;
        return std::nullopt;
    });
    // A problem always reports the claim as not taken. `claim` is passed back so the caller can
    // match the answer to its request.
    Q_EMIT watchClaimed(claim, claimed && !problem, problem);
}

// Clears the claim only while owner_ still holds it, so a claim another program took over after
// expiry is left alone.
void LibraryWriter::releaseWatch(Market market, const QString& itemId) {
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = NULL WHERE %4")
                          .arg(watches::Table, watches::ClaimOwner.name, watches::ClaimUntil.name,
                               matching({watches::Market, watches::ItemId, watches::ClaimOwner})));
        bindWatch(query, market, itemId);
        query.bindValue(watches::ClaimOwner.placeholder, owner_);
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    Q_EMIT watchReleased(market, itemId, problem);
}

// Gathers everything a check needs to judge new ratings. It runs on the reading connection, and
// all of its queries run between one transaction() and one commit().
void LibraryWriter::readCheckFacts(Library::ReadId read, Market market, const QString& itemId,
                                   const QDateTime& recentSince, qsizetype newest) {
    QSqlDatabase db = reading();
    if (!db.isOpen()) {
        Q_EMIT checkFactsRead(read, std::nullopt);
        return;
    }
    // One snapshot: the pages a run commits meanwhile are in every part or in none.
    db.transaction();
    // The lambda is called immediately, so every early return still reaches the commit below.
    const auto facts = [&]() -> std::optional<Library::CheckFacts> {
        Library::CheckFacts facts;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                          .arg(names({watches::JudgedThrough, watches::BaselineThrough}),
                               watches::Table, ofWatch()));
        bindWatch(query, market, itemId);
        if (!query.exec())
            return std::nullopt;
        std::optional<qint64> baseline;
        // With no watch row, judgedFrom and baseline stay empty.
        if (query.next()) {
            facts.judgedFrom = runFrom(query.value(0));
            baseline = runFrom(query.value(1));
        }
        // finish() frees the result set before findItem() reuses the same query.
        query.finish();
        const std::optional<library::ItemRow> item = library::findItem(query, market, itemId);
        // Without an item row, only a lookup error fails the read; otherwise the facts carry just
        // judgedFrom.
        if (!item)
            return query.lastError().isValid() ? std::nullopt : std::optional(facts);
        // judgedThrough becomes the item's highest run id, or 0 when it has no runs.
        query.prepare(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE %3")
                          .arg(runs::Id.name, runs::Table, matching({runs::Item})));
        query.bindValue(runs::Item.placeholder, item->id);
        if (!query.exec() || !query.next())
            return std::nullopt;
        facts.judgedThrough = query.value(0).toLongLong();
        query.finish();
        // A watch never judged gets only judgedThrough, the point its first judgement will start
        // from; no ratings are read.
        if (!facts.judgedFrom)
            return facts;

        // The stored ratings `condition` picks, newest first, at most `limit` where not negative.
        const auto readRatings = [&](const QString& condition,
                                     const std::function<void(QSqlQuery&)>& bind,
                                     QList<StoredRating>& into, qsizetype limit = -1) {
            // The LIMIT clause and its binding are added only when limit is zero or more. `bind`
            // fills whatever placeholders `condition` adds.
            query.prepare(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 ORDER BY %5%6")
                    .arg(storedRatingColumns(), ratings::Table, matching({ratings::Item}),
                         condition, newestFirst(),
                         limit < 0 ? QString()
                                   : QStringLiteral(" LIMIT ") + parameters::Limit.placeholder));
            query.bindValue(ratings::Item.placeholder, item->id);
            if (limit >= 0)
                query.bindValue(parameters::Limit.placeholder, qint64(limit));
            bind(query);
            if (!query.exec())
                return false;
            while (query.next())
                into.append(storedRatingFrom(query));
            // The read fails on an exec error and also on an error that stopped the row loop.
            return !query.lastError().isValid();
        };
        const auto bindFrom = [&facts](QSqlQuery& q) {
            q.bindValue(parameters::From.placeholder, *facts.judgedFrom);
        };
        const QString afterJudged =
            QStringLiteral("%1 > %2").arg(ratings::Run.name, parameters::From.placeholder);
        const QString graded = ratings::Grade.name + QStringLiteral(" IS NOT NULL");
        const QString judged =
            QStringLiteral("%1 <= %2").arg(ratings::Run.name, parameters::From.placeholder);
        // Three reads: fresh holds all ratings from runs after judgedFrom; graded.newest holds the
        // `newest` latest graded ratings of any run; gradedBefore.newest holds the same but only
        // from runs up to judgedFrom. For example, judgedFrom 12 and newest 20 give fresh from run
        // 13 on and at most 20 graded ratings from runs up to 12.
        if (!readRatings(afterJudged, bindFrom, facts.fresh) ||
            !readRatings(
                graded, [](QSqlQuery&) {}, facts.graded.newest, newest) ||
            !readRatings(graded + u" AND " + judged, bindFrom, facts.gradedBefore.newest, newest))
            return std::nullopt;
        // A grade of 1 is good: the ones below it are 中评 and 差评.
        query.prepare(
            QStringLiteral("SELECT total(%1 = 1), count(%1), total(%1 = 1 AND %2), "
                           "total(%1 IS NOT NULL AND %2) FROM %3 WHERE %4")
                .arg(ratings::Grade.name, judged, ratings::Table, matching({ratings::Item})));
        query.bindValue(ratings::Item.placeholder, item->id);
        bindFrom(query);
        if (!query.exec() || !query.next())
            return std::nullopt;
        facts.graded.good = query.value(0).toLongLong();
        facts.graded.graded = query.value(1).toLongLong();
        facts.gradedBefore.good = query.value(2).toLongLong();
        facts.gradedBefore.graded = query.value(3).toLongLong();
        query.finish();
        // Recent complaints are graded below 1, first seen at or after recentSince, and from runs
        // after the baseline, with no limit.
        if (!readRatings(
                QStringLiteral("%1 < 1 AND %2 >= %3 AND %4 > %5")
                    .arg(ratings::Grade.name, ratings::FirstSeen.name,
                         parameters::RecentSince.placeholder, ratings::Run.name,
                         watches::BaselineThrough.placeholder),
                [&](QSqlQuery& q) {
                    q.bindValue(parameters::RecentSince.placeholder,
                                recentSince.toMSecsSinceEpoch());
                    // Without a baseline, judgedFrom stands in. For example, baseline 5 and
                    // judgedFrom 12 count complaints from run 6 onward.
                    q.bindValue(watches::BaselineThrough.placeholder,
                                baseline.value_or(*facts.judgedFrom));
                },
                facts.recentComplaints))
            return std::nullopt;
        // The distinct terms of this item's RecurringTerm alerts raised since recentSince, seen
        // ones included.
        query.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 AND %4 >= %5")
                          .arg(alerts::Term.name, alerts::Table,
                               matching({alerts::Item, alerts::Kind}), alerts::Raised.name,
                               parameters::RecentSince.placeholder));
        query.bindValue(alerts::Item.placeholder, item->id);
        query.bindValue(alerts::Kind.placeholder,
                        schema::alertKindName(Alert::Kind::RecurringTerm));
        query.bindValue(parameters::RecentSince.placeholder, recentSince.toMSecsSinceEpoch());
        if (!query.exec())
            return std::nullopt;
        while (query.next())
            facts.alertedTerms.append(query.value(0).toString());
        if (query.lastError().isValid())
            return std::nullopt;
        return facts;
    }();
    // Ends the read transaction whether or not the facts were gathered.
    db.commit();
    Q_EMIT checkFactsRead(read, facts);
}

void LibraryWriter::recordCheck(Market market, const QString& itemId,
                                const Library::CheckRecord& record) {
    using Recording = Library::CheckRecording;
    // The result stays Recorded unless one of the checks below changes it; a failure shows up in
    // `problem`.
    Recording recording = Recording::Recorded;
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(names({watches::Id, watches::JudgedThrough}), watches::Table, ofWatch()));
        bindWatch(query, market, itemId);
        if (!exec(query))
            return faultOf(error_);
        // The watch was removed meanwhile, so nothing is written and no problem is reported.
        if (!query.next()) {
            recording = Recording::NotWatched;
            return std::nullopt;
        }
        const qint64 watch = query.value(0).toLongLong();
        const std::optional<qint64> judged = runFrom(query.value(1));
        query.finish();
        if (const auto& judgement = record.judgement) {
            // Judged from where another check left it, under the write lock: its alerts are
            // raised once, whichever program checked.
            if (judged != judgement->judgedFrom) {
                recording = Recording::AlreadyJudged;
                return std::nullopt;
            }
            // The item row must exist for alerts to point at; it is only looked up when there are
            // alerts to store.
            if (!judgement->alerts.isEmpty()) {
                const std::optional<library::ItemRow> item =
                    library::findItem(query, market, itemId);
                if (!item) {
                    failed(query);
                    return faultOf(error_);
                }
                if (const std::optional<Fault> fault =
                        storeAlerts(item->id, judgement->alerts, record.checked))
                    return fault;
            }
            // baseline_through is set only by the first judgement, because coalesce keeps any
            // existing value.
            query.prepare(QStringLiteral("UPDATE %1 SET %2, %3 = coalesce(%3, %4) WHERE %5")
                              .arg(watches::Table, assigned({watches::JudgedThrough}),
                                   watches::BaselineThrough.name,
                                   watches::JudgedThrough.placeholder, matching({watches::Id})));
            query.bindValue(watches::JudgedThrough.placeholder, judgement->judgedThrough);
            query.bindValue(watches::Id.placeholder, watch);
            if (!exec(query))
                return faultOf(error_);
        }
        // The claim let go only where it is this writer's.
        query.prepare(QStringLiteral("UPDATE %1 SET %2, %3 = %4 + %5 * 1000, "
                                     "%6 = CASE %6 WHEN %7 THEN NULL ELSE %6 END, "
                                     "%8 = CASE %6 WHEN %7 THEN NULL ELSE %8 END WHERE %9")
                          .arg(watches::Table,
                               assigned({watches::LastChecked, watches::LastOutcome,
                                         watches::LastNewRatings}),
                               watches::NextDue.name, watches::LastChecked.placeholder,
                               watches::EverySeconds.name, watches::ClaimOwner.name,
                               watches::ClaimOwner.placeholder, watches::ClaimUntil.name,
                               matching({watches::Id})));
        query.bindValue(watches::LastChecked.placeholder, record.checked.toMSecsSinceEpoch());
        query.bindValue(watches::LastOutcome.placeholder, schema::endKindName(record.outcome));
        query.bindValue(watches::LastNewRatings.placeholder, record.newRatings);
        query.bindValue(watches::ClaimOwner.placeholder, owner_);
        query.bindValue(watches::Id.placeholder, watch);
        if (!exec(query))
            return faultOf(error_);
        // On a pause conflict only the outcome changes, so Since keeps the time of the first
        // pause.
        if (!record.pausesMarket)
            return std::nullopt;
        query.prepare(
            insertInto(pausedMarkets::Table,
                       {pausedMarkets::Market, pausedMarkets::Outcome, pausedMarkets::Since}) +
            QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                .arg(pausedMarkets::Market.name, assigned({pausedMarkets::Outcome})));
        query.bindValue(pausedMarkets::Market.placeholder, schema::marketName(market));
        query.bindValue(pausedMarkets::Outcome.placeholder, schema::endKindName(record.outcome));
        query.bindValue(pausedMarkets::Since.placeholder, record.checked.toMSecsSinceEpoch());
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    Q_EMIT checkRecorded(market, itemId, recording, problem);
}

// Runs inside the caller's write transaction. Both statements are prepared once and rebound for
// each row.
std::optional<LibraryWriter::Fault>
LibraryWriter::storeAlerts(qint64 item, const QList<Alert>& alerts, const QDateTime& raised) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery alert(db);
    QSqlQuery rating(db);
    if (!alert.prepare(insertInto(alerts::Table,
                                  {alerts::Item, alerts::Kind, alerts::Term, alerts::Raised})) ||
        !rating.prepare(insertInto(alertRatings::Table,
                                   {alertRatings::Alert, alertRatings::Place, alertRatings::Key})))
        return faultOf(alert.lastError().isValid() ? alert.lastError() : rating.lastError());
    for (const Alert& a : alerts) {
        alert.bindValue(alerts::Item.placeholder, item);
        alert.bindValue(alerts::Kind.placeholder, schema::alertKindName(a.kind));
        alert.bindValue(alerts::Term.placeholder, schema::textValue(a.term));
        alert.bindValue(alerts::Raised.placeholder, raised.toMSecsSinceEpoch());
        if (!exec(alert))
            return faultOf(error_);
        // The new alert's id links its ratings. Each rating's place is its index, 0 to n − 1,
        // which keeps readAlerts' order.
        const qint64 id = alert.lastInsertId().toLongLong();
        for (qsizetype place = 0; place < a.ratings.size(); ++place) {
            rating.bindValue(alertRatings::Alert.placeholder, id);
            rating.bindValue(alertRatings::Place.placeholder, qint64(place));
            rating.bindValue(alertRatings::Key.placeholder, schema::textValue(a.ratings[place]));
            if (!exec(rating))
                return faultOf(error_);
        }
    }
    return std::nullopt;
}

// Unseen alerts of one item, from the reading connection. The newest raised come first, ties go to
// the higher id, and ratings follow in place order.
void LibraryWriter::readAlerts(Library::ReadId read, Market market, const QString& itemId) {
    const QSqlDatabase db = reading();
    if (!db.isOpen()) {
        Q_EMIT alertsRead(read, std::nullopt);
        return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Each alert with its ratings in their order; a rating no longer held joins as NULLs.
    query.prepare(
        QStringLiteral("SELECT %1, ar.%2, r.%3 IS NOT NULL, %4 FROM %5 a JOIN %6 i ON i.%7 = "
                       "a.%8 LEFT JOIN %9 ar ON ar.%10 = a.%11 LEFT JOIN %12 r ON r.%13 = a.%8 "
                       "AND r.%3 = ar.%2 WHERE %14 AND a.%15 IS NULL "
                       "ORDER BY a.%16 DESC, a.%11 DESC, ar.%17")
            .arg(names({alerts::Id, alerts::Kind, alerts::Term, alerts::Raised},
                       QStringLiteral("a.")),
                 alertRatings::Key.name, ratings::Key.name,
                 library::ratingColumns(true, QStringLiteral("r.")), alerts::Table, items::Table,
                 items::Id.name, alerts::Item.name, alertRatings::Table, alertRatings::Alert.name,
                 alerts::Id.name, ratings::Table, ratings::Item.name,
                 QStringLiteral("i.%1 = %2 AND i.%3 = %4")
                     .arg(items::Market.name, items::Market.placeholder, items::ItemId.name,
                          items::ItemId.placeholder),
                 alerts::Seen.name, alerts::Raised.name, alertRatings::Place.name));
    // Column 0 is the id, 1 the kind, 2 the term and 3 the raised time. Column 4 is the stored
    // rating key, 5 tells whether that rating is still held, and the rating's own columns start at
    // 6.
    query.bindValue(items::Market.placeholder, schema::marketName(market));
    query.bindValue(items::ItemId.placeholder, schema::textValue(itemId));
    if (!query.exec()) {
        Q_EMIT alertsRead(read, std::nullopt);
        return;
    }
    QList<Library::StoredAlert> found;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        // Rows of one alert are consecutive, so a new id starts a new StoredAlert.
        if (found.isEmpty() || found.last().id != id) {
            const std::optional<Alert::Kind> kind = schema::alertKindFrom(query.value(1));
            // An alert of unknown kind is skipped on each of its rows, since found.last() never
            // takes its id.
            if (!kind)
                continue;
            Library::StoredAlert stored;
            stored.id = id;
            stored.alert.kind = *kind;
            stored.alert.term = query.value(2).toString();
            stored.raised = schema::timeFrom(query.value(3));
            found.append(stored);
        }
        // An alert without ratings gives one row with a NULL key and is kept with no ratings.
        if (query.value(4).isNull())
            continue;
        found.last().alert.ratings.append(query.value(4).toString());
        // A key whose rating is gone is kept in alert.ratings but adds nothing to ratings, so the
        // two lists can differ in length.
        if (query.value(5).toBool())
            found.last().ratings.append(library::ratingFrom(query, 6));
    }
    if (query.lastError().isValid()) {
        Q_EMIT alertsRead(read, std::nullopt);
        return;
    }
    Q_EMIT alertsRead(read, found);
}

// Only alerts not yet seen are updated, so an earlier seen time is kept and repeated ids change
// nothing. An empty list writes nothing and still emits.
void LibraryWriter::markAlertsSeen(const QList<qint64>& alertIds, const QDateTime& seen) {
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 IS NULL")
                          .arg(alerts::Table, assigned({alerts::Seen}), matching({alerts::Id}),
                               alerts::Seen.name));
        for (const qint64 id : alertIds) {
            query.bindValue(alerts::Seen.placeholder, seen.toMSecsSinceEpoch());
            query.bindValue(alerts::Id.placeholder, id);
            if (!exec(query))
                return faultOf(error_);
        }
        return std::nullopt;
    });
    Q_EMIT alertsSeen(alertIds, problem);
}

// Deleting the pause row resumes the market. A market that was not paused deletes nothing and
// reports no problem.
void LibraryWriter::resumeMarket(Market market) {
    const std::optional<library::Problem> problem = watchWrite([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(pausedMarkets::Table, matching({pausedMarkets::Market})));
        query.bindValue(pausedMarkets::Market.placeholder, schema::marketName(market));
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    Q_EMIT marketResumed(market, problem);
}
