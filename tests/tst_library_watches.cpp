/*
 * Drives Library through its asynchronous API, where each request is answered by a signal. The
 * helper `answer` spies on that signal, waits up to 10 s, and returns the first emission's
 * arguments. Each test opens a fresh library file in a temporary directory that init creates and
 * cleanup deletes. The tests follow the order a watch check needs: save a run of ratings, read the
 * check facts, record the check with its judgement and alerts, then inspect the watch list or the
 * alerts. Claims are tried between two Library objects on one file and between two helper
 * processes. rawValue reads or alters the SQLite file directly, past Library.
 */
#include "library/Library.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

// The library's watch list: watches, the facts a check judges, its record with its alerts, and
// the claims that keep two checks of one item apart.
class TestLibraryWatches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void watchAddedUpdatedAndListed();
    void checkJudgesEachRatingOnce();
    void checkThatDiedIsJudgedByTheNext();
    void factsOfGradesAndRecentComplaints();
    void alertedTermsWithinTheWindow();
    void marketPausedUntilResumed();
    void claims_data();
    void claims();
    void twoProcessesClaimOneWins();
    void removingWatchOrItem();
    void writesTellTheOpeningFault();

private:
    QString path() const { return dir->filePath(QStringLiteral("ratings.sqlite")); }
    // Opening is asynchronous; this waits up to 20 s for `opened` and gives null if the signal
    // never comes.
    std::unique_ptr<Library> openLibrary(Library::Opening* opening = nullptr);
    // Recreated by init for every test, so each test starts without a library file.
    std::unique_ptr<QTemporaryDir> dir;
};

namespace {

// The two items are on different markets; the tests count on kItem's seller id "7" and title.
const Item kItem{Market::Taobao, QStringLiteral("1001"), QStringLiteral("7"),
                 QStringLiteral("保温杯")};
const Item kOther{Market::Tmall, QStringLiteral("2002"), QStringLiteral("8"),
                  QStringLiteral("茶杯")};
// Fixed UTC base for check, claim and alert times, so expected times can be built from it exactly.
const QDateTime kT0(QDate(2026, 11, 1), QTime(9, 0), Qt::UTC);

// Defaults give an ordinary comment and an early day; the nickname derives from the id, and
// dateText is the ISO form of the date.
Rating rating(const char* id, Grade grade, const char* comment = "一般",
              QDate date = QDate(2026, 10, 1)) {
    Rating r;
    r.id = QString::fromUtf8(id);
    r.grade = grade;
    r.comment = QString::fromUtf8(comment);
    r.nickname = QStringLiteral("buyer-") + r.id;
    r.date = date;
    r.dateText = date.toString(Qt::ISODate);
    return r;
}

QStringList keysOf(const QList<StoredRating>& ratings) {
    QStringList keys;
    for (const StoredRating& r : ratings)
        keys << r.key;
    return keys;
}

QStringList idsOf(const QList<Rating>& ratings) {
    QStringList ids;
    for (const Rating& r : ratings)
        ids << r.id;
    return ids;
}

// Asks with `ask` and gives the arguments of the signal that follows; none after 10 s.
template <typename Signal, typename Ask>
QList<QVariant> answer(Library& library, Signal signal, Ask ask) {
    // The spy exists before `ask` runs, so a signal emitted during `ask` is caught too; in that
    // case the empty check skips the wait.
    QSignalSpy spy(&library, signal);
    ask();
    if (spy.isEmpty() && !spy.wait(10000))
        return {};
    return spy.first();
}

void saveRun(Library& library, const Item& item, const QList<Rating>& page) {
    const QList<QVariant> saved = answer(library, &Library::pageSaved, [&] {
        // Each call starts a new run at the current real time and saves the list as its page 1.
        library.savePage(library.beginRun(item, QDateTime::currentDateTime()), 1, page);
    });
    QVERIFY(!saved.isEmpty());
}

Library::WatchList watchList(Library& library) {
    const QList<QVariant> listed =
        answer(library, &Library::watchesListed, [&] { library.listWatchesLater(); });
    if (listed.isEmpty())
        return {};
    // Empty on a timeout, and also when the signal carries no list.
    return listed[0].value<std::optional<Library::WatchList>>().value_or(Library::WatchList{});
}

std::optional<Library::CheckFacts> factsOf(Library& library, const Item& item,
                                           const QDateTime& recentSince = kT0.addYears(-1),
                                           qsizetype newest = 20) {
    const QList<QVariant> read = answer(library, &Library::checkFactsRead, [&] {
        library.readCheckFactsLater(item.market, item.itemId, recentSince, newest);
    });
    if (read.isEmpty())
        return std::nullopt;
    // Argument 1 of checkFactsRead holds the facts.
    return read[1].value<std::optional<Library::CheckFacts>>();
}

// The check recorded at `checked`, judged as `facts` say with `alerts`; how it was recorded.
Library::CheckRecording record(Library& library, const Item& item, const QDateTime& checked,
                               const std::optional<Library::CheckFacts>& facts,
                               const QList<Alert>& alerts = {},
                               RunEnd::Kind outcome = RunEnd::Kind::Finished) {
    Library::CheckRecord record;
    record.checked = checked;
    record.outcome = outcome;
    // Without facts the record carries no judgement, like a check that failed before it could
    // judge.
    if (facts)
        record.judgement = Library::Judgement{facts->judgedFrom, facts->judgedThrough, alerts};
    const QList<QVariant> recorded = answer(library, &Library::checkRecorded, [&] {
        library.recordCheck(item.market, item.itemId, record);
    });
    // A timeout or a reported problem (argument 3) both come back as NotWatched, so callers cannot
    // tell them apart.
    if (recorded.isEmpty() || recorded[3].value<std::optional<library::Problem>>())
        return Library::CheckRecording::NotWatched;
    return recorded[2].value<Library::CheckRecording>();
}

QList<Library::StoredAlert> unseenAlerts(Library& library, const Item& item) {
    const QList<QVariant> read = answer(library, &Library::alertsRead,
                                        [&] { library.readAlertsLater(item.market, item.itemId); });
    if (read.isEmpty())
        return {};
    // Argument 1 holds the alerts, and an absent list reads as empty.
    return read[1].value<std::optional<QList<Library::StoredAlert>>>().value_or(
        QList<Library::StoredAlert>{});
}

bool watch(Library& library, const Library::Watch& watch, const QDateTime& added = kT0) {
    const QList<QVariant> saved =
        answer(library, &Library::watchSaved, [&] { library.saveWatch(watch, added); });
    // True only when watchSaved came and its argument 2 holds no problem.
    return !saved.isEmpty() && !saved[2].value<std::optional<library::Problem>>();
}

Library::Watch watchOf(const Item& item) {
    // A 24-hour interval, a fixed rating address and the item's own seller id.
    return {item.market, item.itemId, 24h, QStringLiteral("https://rate.example/list?p=1"),
            item.sellerId};
}

// The first value the statement gives, through a connection of the test's own; none where it
// gives no row.
QVariant rawValue(const QString& path, const QString& statement) {
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (!db.open() || !query.exec(statement))
            value = QString(QStringLiteral("error: ") + query.lastError().text());
        else if (query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase("raw");
    return value;
}

} // namespace

void TestLibraryWatches::init() {
    dir = std::make_unique<QTemporaryDir>();
    // A fresh directory means the library is created from nothing in each test.
    QVERIFY(dir->isValid());
}

void TestLibraryWatches::cleanup() {
    dir.reset();
}

std::unique_ptr<Library> TestLibraryWatches::openLibrary(Library::Opening* opening) {
    auto library = std::make_unique<Library>(path());
    QSignalSpy opened(library.get(), &Library::opened);
    library->open();
    if (!opened.wait(20000))
        return nullptr;
    if (opening)
        *opening = opened.first().first().value<Library::Opening>();
    return library;
}

void TestLibraryWatches::watchAddedUpdatedAndListed() {
    const auto library = openLibrary();
    QVERIFY(library);
    // A run stored first gives the library kItem's title; kOther gets a watch without any stored
    // run, so its title stays empty.
    saveRun(*library, kItem, {rating("1", Grade::Good)});
    QVERIFY(watch(*library, watchOf(kItem)));
    // An item the library does not hold yet is watched too.
    QVERIFY(watch(*library, {kOther.market, kOther.itemId, 1h, {}, {}}, kT0.addSecs(60)));

    // kItem's watch is expected first, with no check, outcome, due time, baseline or alerts yet.
    Library::WatchList list = watchList(*library);
    QCOMPARE(list.watches.size(), 2);
    const Library::StoredWatch& first = list.watches[0];
    QCOMPARE(first.watch.market, kItem.market);
    QCOMPARE(first.watch.itemId, kItem.itemId);
    QCOMPARE(first.watch.interval, 24h);
    QCOMPARE(first.watch.ratingAddress, "https://rate.example/list?p=1");
    QCOMPARE(first.watch.sellerId, "7");
    QCOMPARE(first.title, "保温杯");
    QCOMPARE(first.added, kT0);
    QVERIFY(!first.lastChecked.isValid());
    QVERIFY(!first.lastOutcome);
    QVERIFY(!first.nextDue.isValid());
    QVERIFY(!first.hasBaseline);
    QCOMPARE(first.unseenAlerts, 0);
    QCOMPARE(list.watches[1].watch.itemId, kOther.itemId);
    QCOMPARE(list.watches[1].title, QString());
    QVERIFY(list.pauses.isEmpty());

    // Checked, its next due time is the check plus the interval; a new interval moves it, an
    // update that keeps the interval does not.
    const QDateTime checked = kT0.addDays(1);
    // With a 24-hour interval, a check at kT0 + 1 day makes the next due time kT0 + 2 days.
    QCOMPARE(record(*library, kItem, checked, factsOf(*library, kItem)),
             Library::CheckRecording::Recorded);
    QCOMPARE(watchList(*library).watches[0].nextDue, checked.addDays(1));
    // Updating with a 6-hour interval, an empty address and a new seller keeps the stored address
    // and the first added time. Due becomes the last check plus 6 hours, even though the update is
    // dated kT0 + 9 days.
    QVERIFY(watch(*library, {kItem.market, kItem.itemId, 6h, {}, QStringLiteral("70")},
                  kT0.addDays(9)));
    list = watchList(*library);
    const Library::StoredWatch& updated = list.watches[0];
    QCOMPARE(updated.watch.interval, 6h);
    QCOMPARE(updated.watch.ratingAddress, "https://rate.example/list?p=1");
    QCOMPARE(updated.watch.sellerId, "70");
    QCOMPARE(updated.added, kT0);
    QCOMPARE(updated.lastChecked, checked);
    QCOMPARE(updated.lastOutcome, std::optional(RunEnd::Kind::Finished));
    QCOMPARE(updated.nextDue, checked.addSecs(6 * 3600));
    // A reschedule is answered by watchSaved with three arguments and sets the due time to the
    // given instant.
    QVERIFY(answer(*library, &Library::watchSaved, [&] {
                library->rescheduleWatch(kItem.market, kItem.itemId, checked.addSecs(60));
            }).size() == 3);
    // Same interval, so the rescheduled due time survives this update, even though the address
    // changes.
    QVERIFY(watch(*library, {kItem.market, kItem.itemId, 6h, QStringLiteral("https://x"), {}}));
    QCOMPARE(watchList(*library).watches[0].nextDue, checked.addSecs(60));
}

void TestLibraryWatches::checkJudgesEachRatingOnce() {
    const auto library = openLibrary();
    QVERIFY(library);
    QVERIFY(watch(*library, watchOf(kItem)));
    // Not collected yet: nothing judged, nothing to judge.
    std::optional<Library::CheckFacts> facts = factsOf(*library, kItem);
    QVERIFY(facts);
    QVERIFY(!facts->judgedFrom);
    QCOMPARE(facts->judgedThrough, 0);

    // The first check stores the item's ratings as the baseline.
    saveRun(*library, kItem, {rating("b1", Grade::Bad, "漏水"), rating("g1", Grade::Good)});
    // After the first run there is no judgedFrom, so nothing counts as fresh. judgedThrough marks
    // the stored ratings, and recording it makes them the baseline.
    facts = factsOf(*library, kItem);
    QVERIFY(!facts->judgedFrom);
    QVERIFY(facts->fresh.isEmpty());
    const qint64 baseline = facts->judgedThrough;
    QVERIFY(baseline > 0);
    QCOMPARE(record(*library, kItem, kT0, facts), Library::CheckRecording::Recorded);
    QVERIFY(watchList(*library).watches[0].hasBaseline);

    // The next check finds what was stored since, and the baseline's complaint is no recent one.
    saveRun(*library, kItem,
            {rating("n2", Grade::Neutral, "一般", QDate(2026, 10, 30)),
             rating("b2", Grade::Bad, "漏水", QDate(2026, 10, 31)), rating("g2", Grade::Good),
             rating("b1", Grade::Bad, "漏水")});
    // b1 comes again in the run but lies within the baseline, so only b2, n2 and g2 are fresh,
    // newest day first (b2, then n2, then g2 on the default day). Neutral n2 counts as a
    // complaint.
    facts = factsOf(*library, kItem);
    QCOMPARE(facts->judgedFrom, std::optional(baseline));
    QVERIFY(facts->judgedThrough > baseline);
    QCOMPARE(keysOf(facts->fresh), QStringList({"b2", "n2", "g2"}));
    QCOMPARE(facts->fresh[0].rating.comment, "漏水");
    QVERIFY(facts->fresh[0].firstSeen.isValid());
    QCOMPARE(keysOf(facts->recentComplaints), QStringList({"b2", "n2"}));

    const Alert alert{Alert::Kind::NewComplaints, {}, {"b2", "n2"}};
    QCOMPARE(record(*library, kItem, kT0.addDays(1), facts, {alert}),
             Library::CheckRecording::Recorded);
    // Another program's check judged the same ratings: its record adds nothing.
    QCOMPARE(record(*library, kItem, kT0.addDays(1), facts, {alert}),
             Library::CheckRecording::AlreadyJudged);
    QList<Library::StoredAlert> alerts = unseenAlerts(*library, kItem);
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts[0].alert, alert);
    QCOMPARE(alerts[0].raised, kT0.addDays(1));
    QCOMPARE(idsOf(alerts[0].ratings), QStringList({"b2", "n2"}));
    QCOMPARE(watchList(*library).watches[0].unseenAlerts, 1);
    // Recording moved judgedFrom to the judged mark, so nothing is fresh until a new run stores
    // more.
    QVERIFY(factsOf(*library, kItem)->fresh.isEmpty());

    // Seen, they are no longer listed; one raised after the user looked stays unseen.
    saveRun(*library, kItem, {rating("b3", Grade::Bad)});
    facts = factsOf(*library, kItem);
    const Alert later{Alert::Kind::NewComplaints, {}, {"b3"}};
    QCOMPARE(record(*library, kItem, kT0.addDays(2), facts, {later}),
             Library::CheckRecording::Recorded);
    const QList<QVariant> seen = answer(*library, &Library::alertsSeen, [&] {
        // Only the listed alert id is marked seen; `later`, raised before this time, stays unseen
        // because it was not listed.
        library->markAlertsSeen({alerts[0].id}, kT0.addDays(3));
    });
    QVERIFY(!seen.isEmpty());
    QVERIFY(!seen[1].value<std::optional<library::Problem>>());
    alerts = unseenAlerts(*library, kItem);
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts[0].alert, later);
    QCOMPARE(watchList(*library).watches[0].unseenAlerts, 1);
}

void TestLibraryWatches::checkThatDiedIsJudgedByTheNext() {
    const auto library = openLibrary();
    QVERIFY(library);
    QVERIFY(watch(*library, watchOf(kItem)));
    saveRun(*library, kItem, {rating("g1", Grade::Good)});
    QCOMPARE(record(*library, kItem, kT0, factsOf(*library, kItem)),
             Library::CheckRecording::Recorded);
    // A check stored a complaint and died before it recorded anything; the next one failed
    // before it could judge, and says so in its row.
    saveRun(*library, kItem, {rating("b1", Grade::Bad)});
    const QDateTime failed = kT0.addDays(1);
    // A record without a judgement still sets the outcome, the check time and the next due time
    // (failed + 24 h), but does not move judgedFrom.
    QCOMPARE(record(*library, kItem, failed, std::nullopt, {}, RunEnd::Kind::RatingPageFailed),
             Library::CheckRecording::Recorded);
    const Library::StoredWatch row = watchList(*library).watches[0];
    QCOMPARE(row.lastOutcome, std::optional(RunEnd::Kind::RatingPageFailed));
    QCOMPARE(row.lastChecked, failed);
    QCOMPARE(row.nextDue, failed.addDays(1));
    // The complaint waits for the next check that judges.
    saveRun(*library, kItem, {rating("b2", Grade::Bad)});
    // Both b ratings share the default day, so the later-stored b2 comes first, and b1 is still
    // waiting to be judged.
    QCOMPARE(keysOf(factsOf(*library, kItem)->fresh), QStringList({"b2", "b1"}));
}

void TestLibraryWatches::factsOfGradesAndRecentComplaints() {
    const auto library = openLibrary();
    QVERIFY(library);
    QVERIFY(watch(*library, watchOf(kItem)));
    const QDate day(2026, 10, 1);
    // Ratings without a grade are no graded ones; the newest go by their day first.
    saveRun(*library, kItem,
            {rating("a", Grade::Good, "", day.addDays(2)), rating("b", Grade::Bad, "", day),
             rating("c", Grade::None, "", day.addDays(9)),
             rating("d", Grade::Neutral, "", day.addDays(1))});
    QCOMPARE(record(*library, kItem, kT0, factsOf(*library, kItem)),
             Library::CheckRecording::Recorded);
    saveRun(*library, kItem,
            {rating("e", Grade::Bad, "", day.addDays(1)), rating("f", Grade::Good, "", day)});
    // newest = 3. Graded, c drops out; a (+2) leads, and e and d tie on +1 with e stored later, so
    // the order is a, e, d. Good ones are a and f (2) out of a, b, d, e, f (5). Up to the baseline
    // only a, d, b are graded, one of them Good.
    const std::optional<Library::CheckFacts> facts = factsOf(*library, kItem, kT0.addYears(-1), 3);
    QVERIFY(facts);
    // Within a day, the rating a later run first stored is the newer.
    QCOMPARE(keysOf(facts->graded.newest), QStringList({"a", "e", "d"}));
    QCOMPARE(facts->graded.good, 2);
    QCOMPARE(facts->graded.graded, 5);
    QCOMPARE(keysOf(facts->gradedBefore.newest), QStringList({"a", "d", "b"}));
    QCOMPARE(facts->gradedBefore.good, 1);
    QCOMPARE(facts->gradedBefore.graded, 3);
    // Recent: first stored since the time asked.
    QCOMPARE(keysOf(facts->recentComplaints), QStringList({"e"}));
    const QDateTime firstSeen = facts->recentComplaints[0].firstSeen;
    // The bound is inclusive: asking from e's exact firstSeen keeps e, while one millisecond later
    // drops it.
    QCOMPARE(keysOf(factsOf(*library, kItem, firstSeen)->recentComplaints), QStringList({"e"}));
    QVERIFY(factsOf(*library, kItem, firstSeen.addMSecs(1))->recentComplaints.isEmpty());
}

void TestLibraryWatches::alertedTermsWithinTheWindow() {
    const auto library = openLibrary();
    QVERIFY(library);
    QVERIFY(watch(*library, watchOf(kItem)));
    saveRun(*library, kItem, {rating("g", Grade::Good)});
    QCOMPARE(record(*library, kItem, kT0, factsOf(*library, kItem)),
             Library::CheckRecording::Recorded);
    saveRun(*library, kItem, {rating("1", Grade::Bad, "漏水"), rating("2", Grade::Bad, "漏水")});
    const QDateTime raised = kT0.addDays(1);
    // Only the RecurringTerm alert has a term; the NewComplaints alert carries none.
    QCOMPARE(record(*library, kItem, raised, factsOf(*library, kItem),
                    {{Alert::Kind::RecurringTerm, QStringLiteral("漏水"), {"1", "2"}},
                     {Alert::Kind::NewComplaints, {}, {"1", "2"}}}),
             Library::CheckRecording::Recorded);
    // Terms count from alerts raised at or after the given time; one millisecond past the raise
    // time finds none.
    QCOMPARE(factsOf(*library, kItem, raised)->alertedTerms, QStringList({"漏水"}));
    QVERIFY(factsOf(*library, kItem, raised.addMSecs(1))->alertedTerms.isEmpty());
    // Another item's alerts are its own.
    QVERIFY(watch(*library, watchOf(kOther)));
    saveRun(*library, kOther, {rating("1", Grade::Bad, "漏水")});
    QCOMPARE(record(*library, kOther, kT0, factsOf(*library, kOther)),
             Library::CheckRecording::Recorded);
    // kItem's term was raised after kT0, yet it does not show for kOther.
    QVERIFY(factsOf(*library, kOther, kT0)->alertedTerms.isEmpty());
}

void TestLibraryWatches::marketPausedUntilResumed() {
    const auto library = openLibrary();
    QVERIFY(library);
    QVERIFY(watch(*library, watchOf(kItem)));
    Library::CheckRecord refused;
    refused.checked = kT0;
    refused.outcome = RunEnd::Kind::LoginNeeded;
    refused.pausesMarket = true;
    // The same refusal recorded twice still leaves one pause for the market.
    for (int i = 0; i < 2; ++i)
        QVERIFY(!answer(*library, &Library::checkRecorded, [&] {
                     library->recordCheck(kItem.market, kItem.itemId, refused);
                 }).isEmpty());
    Library::WatchList list = watchList(*library);
    QCOMPARE(list.pauses.size(), 1);
    QCOMPARE(list.pauses[0].market, Market::Taobao);
    QCOMPARE(list.pauses[0].outcome, RunEnd::Kind::LoginNeeded);
    QCOMPARE(list.pauses[0].since, kT0);
    QCOMPARE(list.watches[0].lastOutcome, std::optional(RunEnd::Kind::LoginNeeded));
    const QList<QVariant> resumed =
        answer(*library, &Library::marketResumed, [&] { library->resumeMarket(Market::Taobao); });
    QVERIFY(!resumed.isEmpty());
    // Argument 1 of marketResumed is the problem slot, and it must be empty.
    QVERIFY(!resumed[1].value<std::optional<library::Problem>>());
    QVERIFY(watchList(*library).pauses.isEmpty());
}

void TestLibraryWatches::claims_data() {
    // Steps of two library objects A and B on one file: "A claim 30" claims at kT0 + 30 s for a
    // minute, "A release" lets go, "A record" records a check. `claimed` has each claim's
    // answer in turn.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("claimed");
    QTest::newRow("held by another")
        << QStringList{"A claim 0", "B claim 30"} << QList<bool>{true, false};
    QTest::newRow("claimed again by its holder")
        << QStringList{"A claim 0", "A claim 50", "B claim 90"} << QList<bool>{true, true, false};
    QTest::newRow("the lease ran out")
        << QStringList{"A claim 0", "B claim 60"} << QList<bool>{true, true};
    QTest::newRow("released") << QStringList{"A claim 0", "A release", "B claim 1"}
                              << QList<bool>{true, true};
    QTest::newRow("released by the check's record")
        << QStringList{"A claim 0", "A record", "B claim 1"} << QList<bool>{true, true};
    QTest::newRow("another's release or record frees nothing")
        << QStringList{"A claim 0", "B release", "B record", "B claim 1"}
        << QList<bool>{true, false};
    QTest::newRow("not watched") << QStringList{"A claim 0 other"} << QList<bool>{false};
}

void TestLibraryWatches::claims() {
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, claimed);
    const auto a = openLibrary();
    const auto b = openLibrary();
    // Both objects open the same file; the watch is saved through A and seen by B.
    QVERIFY(a && b);
    QVERIFY(watch(*a, watchOf(kItem)));
    QList<bool> answers;
    for (const QString& step : steps) {
        const QStringList words = step.split(u' ');
        Library& library = words[0] == u"A" ? *a : *b;
        const Item& item = words.size() > 3 ? kOther : kItem;
        if (words[1] == u"claim") {
            const QList<QVariant> answered = answer(library, &Library::watchClaimed, [&] {
                library.claimWatch(item.market, item.itemId, kT0.addSecs(words[2].toInt()), 60s);
            });
            QVERIFY(!answered.isEmpty());
            // A refused claim is a false answer in argument 1, not a problem.
            QVERIFY(!answered[2].value<std::optional<library::Problem>>());
            answers << answered[1].toBool();
        } else if (words[1] == u"release") {
            QVERIFY(!answer(library, &Library::watchReleased, [&] {
                         library.releaseWatch(item.market, item.itemId);
                     }).isEmpty());
        } else {
            // A record without a judgement, used only for its effect on the caller's own claim.
            QCOMPARE(record(library, item, kT0, std::nullopt), Library::CheckRecording::Recorded);
        }
    }
    QCOMPARE(answers, claimed);
}

void TestLibraryWatches::twoProcessesClaimOneWins() {
    {
        const auto library = openLibrary();
        QVERIFY(library);
        // The watch is saved and this library closed before the helpers start.
        QVERIFY(watch(*library, watchOf(kItem)));
    }
    QProcess first, second;
    for (QProcess* helper : {&first, &second})
        helper->start(QStringLiteral(VANTOR_LIBRARY_HELPER), {QStringLiteral("claim"), path()});
    QByteArrayList answers;
    for (QProcess* helper : {&first, &second}) {
        QVERIFY(helper->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(helper->canReadLine(), 20000);
        answers << helper->readLine().trimmed();
    }
    // Which helper wins is not known, so only the sorted pair is compared.
    std::sort(answers.begin(), answers.end());
    QCOMPARE(answers, QByteArrayList({"claimed", "refused"}));

    // The winner dies during its check: its claim holds until its lease ends.
    for (QProcess* helper : {&first, &second}) {
        // Killed, the winner never releases its claim.
        helper->kill();
        QVERIFY(helper->waitForFinished());
    }
    const auto library = openLibrary();
    QVERIFY(library);
    const QDateTime now = QDateTime::currentDateTime();
    const auto claim = [&](const QDateTime& at) {
        const QList<QVariant> answered = answer(*library, &Library::watchClaimed, [&] {
            library->claimWatch(kItem.market, kItem.itemId, at, 60s);
        });
        return !answered.isEmpty() && answered[1].toBool();
    };
    // The dead winner's claim refuses a claim now but allows one 61 s later, past a 60 s lease.
    QVERIFY(!claim(now));
    QVERIFY(claim(now.addSecs(61)));
}

void TestLibraryWatches::removingWatchOrItem() {
    const auto library = openLibrary();
    QVERIFY(library);
    // Each item gets a baseline, then a complaint with an alert.
    for (const Item& item : {kItem, kOther}) {
        QVERIFY(watch(*library, watchOf(item)));
        saveRun(*library, item, {rating("g", Grade::Good)});
        QCOMPARE(record(*library, item, kT0, factsOf(*library, item)),
                 Library::CheckRecording::Recorded);
        saveRun(*library, item, {rating("b", Grade::Bad)});
        QCOMPARE(record(*library, item, kT0.addDays(1), factsOf(*library, item),
                        {{Alert::Kind::NewComplaints, {}, {"b"}}}),
                 Library::CheckRecording::Recorded);
    }
    // The watch goes with its alerts; the item's ratings stay.
    QVERIFY(!answer(*library, &Library::watchRemoved, [&] {
                 library->removeWatch(kOther.market, kOther.itemId);
             }).isEmpty());
    QCOMPARE(watchList(*library).watches.size(), 1);
    QVERIFY(unseenAlerts(*library, kOther).isEmpty());
    // Both g and b remain stored for kOther after its watch goes.
    QCOMPARE(library->loadItem(kOther.market, kOther.itemId)->ratings.size(), 2);
    // The item goes with its alerts; its watch stays, to take a new baseline.
    QVERIFY(!answer(*library, &Library::itemRemoved, [&] {
                 library->removeItem(kItem.market, kItem.itemId);
             }).isEmpty());
    const Library::WatchList list = watchList(*library);
    QCOMPARE(list.watches.size(), 1);
    // Removing the item drops the baseline, so the next check starts over.
    QVERIFY(!list.watches[0].hasBaseline);
    QCOMPARE(list.watches[0].unseenAlerts, 0);
    QVERIFY(!factsOf(*library, kItem)->judgedFrom);
    // Both tables are empty: kOther's alerts went with its watch, and kItem's with the item.
    QCOMPARE(rawValue(path(), "SELECT (SELECT count(*) FROM alerts) || ' ' || "
                              "(SELECT count(*) FROM alert_ratings)")
                 .toString(),
             "0 0");
}

void TestLibraryWatches::writesTellTheOpeningFault() {
    {
        const auto library = openLibrary();
        QVERIFY(library);
    }
    // Setting the schema version past what the library knows gives no row, hence an invalid value.
    // The next opening then finds a newer library.
    QCOMPARE(rawValue(path(), "PRAGMA user_version = 4"), QVariant());
    Library::Opening opening;
    const auto library = openLibrary(&opening);
    QVERIFY(library);
    // A newer file opens without saving, and each write reports Newer.
    QVERIFY(!opening.saving);
    const QList<QVariant> saved =
        answer(*library, &Library::watchSaved, [&] { library->saveWatch(watchOf(kItem), kT0); });
    QCOMPARE(saved[2].value<std::optional<library::Problem>>()->fault, library::Fault::Newer);
    const QList<QVariant> claimed = answer(*library, &Library::watchClaimed, [&] {
        library->claimWatch(kItem.market, kItem.itemId, kT0, 60s);
    });
    // The claim is refused and also carries the problem.
    QVERIFY(!claimed[1].toBool());
    QCOMPARE(claimed[2].value<std::optional<library::Problem>>()->fault, library::Fault::Newer);
}

QTEST_GUILESS_MAIN(TestLibraryWatches)
#include "tst_library_watches.moc"
