/*
 * Data-driven tests of the watch rules: each *_data slot fills a table of rows, and its paired
 * slot fetches the columns and compares what the watch function returns with the expected value.
 * The helpers below build stored ratings from one letter per grade, graded summaries, and single
 * complaints aged back from kNow. Every time in the tests is therefore an exact offset from one
 * instant. Interval texts are checked both ways, due times against held values and moved clocks,
 * and the three alert kinds against the keys of the ratings that raise them.
 */
#include "analysis/Terms.h"
#include "watch/Alerts.h"
#include "watch/Schedule.h"

#include <QTest>

using namespace std::chrono_literals;

// The watch list's rules: intervals and due times, and the alerts a check raises.
class TestWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void intervalTexts_data();
    void intervalTexts();
    void intervalLengths();
    void nextDue_data();
    void nextDue();
    void clockMovedBack_data();
    void clockMovedBack();
    void newComplaints_data();
    void newComplaints();
    void goodRateDrop_data();
    void goodRateDrop();
    void recurringTerms_data();
    void recurringTerms();
};

namespace {

// Fixed instant in UTC. Due times and the recent window are measured from it, so no result depends
// on the real clock or a local time zone.
const QDateTime kNow(QDate(2026, 11, 10), QTime(12, 0), Qt::UTC);

// Any letter other than G, N or B gives Grade::None, so rows can spell an ungraded rating as '-'.
// For example, "-G" gives one ungraded rating and one good one.
Grade gradeOf(QChar letter) {
    switch (letter.unicode()) {
    case u'G':
        return Grade::Good;
    case u'N':
        return Grade::Neutral;
    case u'B':
        return Grade::Bad;
    default:
        return Grade::None;
    }
}

// Ratings keyed k0, k1, ... with the grades `grades` spells (G, N, B, anything else none), first
// stored at `firstSeen`.
QList<StoredRating> rated(const QString& grades, const QDateTime& firstSeen = kNow) {
    QList<StoredRating> ratings;
    for (qsizetype i = 0; i < grades.size(); ++i) {
        StoredRating r;
        // Keys follow the position in the string, so "NGBG" gives k0 to k3. Expected alerts name
        // ratings by these keys, which makes the order of letters matter.
        r.key = QStringLiteral("k%1").arg(i);
        r.firstSeen = firstSeen;
        r.rating.grade = gradeOf(grades[i]);
        ratings.append(r);
    }
    return ratings;
}

// The newest graded ratings as `newest` spells them, of `good` good among `graded`.
GradedRatings graded(const QString& newest, qint64 good, qint64 graded) {
    // The newest ratings come first, then the totals the rate over all is taken from. For example,
    // 380 good of 400 graded is 95.0.
    return {rated(newest), good, graded};
}

// A 中评 or 差评 keyed `key`, saying `comment` and `followUp`, first stored `age` before kNow.
StoredRating complaint(const char* key, const char* comment, std::chrono::seconds age = 1h,
                       Grade grade = Grade::Bad, const char* followUp = "") {
    StoredRating r;
    r.key = QString::fromUtf8(key);
    // The age is subtracted from kNow, so a negative age puts firstSeen after kNow. That stands
    // for a clock that moved back after the rating was stored.
    r.firstSeen = kNow.addSecs(-age.count());
    r.rating.grade = grade;
    r.rating.comment = QString::fromUtf8(comment);
    r.rating.followUp = QString::fromUtf8(followUp);
    return r;
}

} // namespace

void TestWatch::intervalTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<watch::Interval>>("interval");
    // Each accepted text must also come back unchanged from intervalText, so the offered texts are
    // the only spellings.
    QTest::newRow("an hour") << "1h" << std::optional(watch::Interval::Hour);
    QTest::newRow("six hours") << "6h" << std::optional(watch::Interval::SixHours);
    QTest::newRow("a day") << "1d" << std::optional(watch::Interval::Day);
    QTest::newRow("a week") << "7d" << std::optional(watch::Interval::Week);
    // Rejected rows show that parsing is exact: no case folding, no trimming, no conversion
    // between units such as 24h for a day, and no trailing characters.
    const std::optional<watch::Interval> none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("not offered") << "2h" << none;
    QTest::newRow("a day in hours") << "24h" << none;
    QTest::newRow("capital") << "1D" << none;
    QTest::newRow("spaced") << " 1d" << none;
    QTest::newRow("a week in weeks") << "1w" << none;
    QTest::newRow("unit alone") << "h" << none;
    QTest::newRow("trailing text") << "1hh" << none;
}

void TestWatch::intervalTexts() {
    QFETCH(QString, text);
    QFETCH(std::optional<watch::Interval>, interval);
    QCOMPARE(watch::parseInterval(text), interval);
    // Only accepted texts are formatted back. This checks that intervalText inverts parseInterval
    // for each offered interval.
    if (interval)
        QCOMPARE(watch::intervalText(*interval), text);
}

void TestWatch::intervalLengths() {
    // Each offered interval with its length in seconds. The week is 7 × 24h = 168h.
    const QList<std::pair<watch::Interval, std::chrono::seconds>> lengths = {
        {watch::Interval::Hour, 1h},
        {watch::Interval::SixHours, 6h},
        {watch::Interval::Day, 24h},
        {watch::Interval::Week, 168h}};
    for (const auto& [interval, length] : lengths) {
        QCOMPARE(watch::lengthOf(interval).count(), length.count());
        // intervalOf maps each offered length back to its interval, so lengthOf and intervalOf are
        // inverses over the offered set.
        QCOMPARE(watch::intervalOf(length), std::optional(interval));
    }
    QCOMPARE(watch::lengthOf(watch::DefaultInterval).count(), std::chrono::seconds(24h).count());
    // A length the library holds that this program does not offer.
    QVERIFY(!watch::intervalOf(90min));
}

void TestWatch::nextDue_data() {
    // The due time held is the last check plus the interval.
    QTest::addColumn<QDateTime>("held");
    QTest::addColumn<std::chrono::seconds>("interval");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("due");
    // One hour before kNow. Rows below give the held due time as this check plus an interval.
    const QDateTime checked = kNow.addSecs(-3600);
    // An invalid held time stands for never checked, and the result is now itself.
    QTest::newRow("never checked: at once")
        << QDateTime() << std::chrono::seconds(24h) << kNow << kNow;
    // A held time still in the future, less than one interval ahead, is kept as it is.
    QTest::newRow("within the interval")
        << checked.addDays(1) << std::chrono::seconds(24h) << kNow << checked.addDays(1);
    // A held time equal to now comes back unchanged and is not pushed on by an interval.
    QTest::newRow("due now") << kNow << std::chrono::seconds(6h) << kNow << kNow;
    // A week with no program running: one check, then one interval from it.
    QTest::newRow("long past") << kNow.addDays(-6) << std::chrono::seconds(24h) << kNow
                               << kNow.addDays(-6);
    // The clock jumped two days ahead of an hourly due time. The past due time is kept, not moved
    // on by whole intervals.
    QTest::newRow("clock moved forward") << checked.addSecs(3600) << std::chrono::seconds(1h)
                                         << kNow.addDays(2) << checked.addSecs(3600);
    // The held time is 61 minutes ahead with a one-hour interval, which is more than one interval.
    // That can only mean the clock went back, so due is reset to now plus the interval: kNow +
    // 3600.
    QTest::newRow("clock moved back a minute")
        << kNow.addSecs(60 + 3600) << std::chrono::seconds(1h) << kNow << kNow.addSecs(3600);
    // The held time is 31 days ahead with a 168h interval, more than one interval, so due becomes
    // now plus seven days.
    QTest::newRow("clock moved back a month")
        << kNow.addDays(31) << std::chrono::seconds(168h) << kNow << kNow.addDays(7);
    // Kept once the clock moved back, the time stays put as the clock goes on.
    QTest::newRow("kept after the clock moved back")
        << kNow.addDays(7) << std::chrono::seconds(168h) << kNow.addSecs(1) << kNow.addDays(7);
}

void TestWatch::nextDue() {
    QFETCH(QDateTime, held);
    QFETCH(std::chrono::seconds, interval);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, due);
    // QDateTime equality compares instants, so the expected times only need to name the same
    // moment.
    QCOMPARE(watch::nextDue(held, interval, now), due);
}

// The cross product of four intervals and six backward jumps gives 24 rows. The jumps run from one
// second to 400 days, so they fall both within and far beyond each interval.
void TestWatch::clockMovedBack_data() {
    QTest::addColumn<std::chrono::seconds>("interval");
    QTest::addColumn<std::chrono::seconds>("back");
    for (const std::chrono::seconds interval :
         {std::chrono::seconds(1h), std::chrono::seconds(6h), std::chrono::seconds(24h),
          std::chrono::seconds(168h)})
        for (const std::chrono::seconds back :
             {std::chrono::seconds(1), std::chrono::seconds(59min), std::chrono::seconds(6h),
              std::chrono::seconds(24h), std::chrono::seconds(8 * 24h),
              std::chrono::seconds(400 * 24h)})
            QTest::addRow("every %llds, back %llds", qlonglong(interval.count()),
                          qlonglong(back.count()))
                << interval << back;
}

void TestWatch::clockMovedBack() {
    // A check ran at kNow; then the clock went back.
    QFETCH(std::chrono::seconds, interval);
    QFETCH(std::chrono::seconds, back);
    // The due time stored after a check at kNow: one interval later.
    const QDateTime held = kNow.addSecs(interval.count());
    // Moving now back by `back` leaves held back + interval ahead of now, always more than one
    // interval, so every row takes the reset path.
    const QDateTime now = kNow.addSecs(-back.count());
    const QDateTime due = watch::nextDue(held, interval, now);
    // Not at once again, and no longer than one interval away.
    QVERIFY(due > now);
    // With due > now, this pins the reset due time within (now, now + interval].
    QVERIFY(due <= now.addSecs(interval.count()));
    // Kept, it holds as the clock goes on, and comes.
    for (const qint64 step :
         {qint64(1), qint64(interval.count() / 2), qint64(interval.count() - 1)})
        QCOMPARE(watch::nextDue(due, interval, now.addSecs(step)), due);
    // Steps of 1 second, half an interval and one interval less one second all leave due less than
    // one interval ahead, so the loop above keeps it each time. At the due instant itself it is
    // returned unchanged.
    QCOMPARE(watch::nextDue(due, interval, due), due);
}

// Each letter of grades becomes one rating keyed by its position. raisedBy lists the keys the
// alert is expected to name.
void TestWatch::newComplaints_data() {
    QTest::addColumn<QString>("grades");
    QTest::addColumn<QStringList>("raisedBy");
    // No ratings at all gives no alert.
    QTest::newRow("nothing new") << "" << QStringList{};
    QTest::newRow("only good") << "GG" << QStringList{};
    // The '-' maps to Grade::None, and an ungraded rating is not a complaint.
    QTest::newRow("without a grade") << "-G" << QStringList{};
    QTest::newRow("a 差评") << "GB" << QStringList{"k1"};
    // Both 中评 and 差评 raise, named in input order: N at k0 and B at k2.
    QTest::newRow("中评 and 差评, in their order") << "NGBG" << QStringList{"k0", "k2"};
}

void TestWatch::newComplaints() {
    QFETCH(QString, grades);
    QFETCH(QStringList, raisedBy);
    const std::optional<Alert> alert = watch::newComplaints(rated(grades));
    // An alert is expected exactly when some key is. It carries no term, only the keys.
    QCOMPARE(alert.has_value(), !raisedBy.isEmpty());
    if (alert)
        QCOMPARE(*alert, (Alert{Alert::Kind::NewComplaints, {}, raisedBy}));
}

void TestWatch::goodRateDrop_data() {
    // The item's graded ratings now and as the checks before judged them: the newest, spelt
    // newest first, and the good and graded counts of all.
    QTest::addColumn<GradedRatings>("now");
    QTest::addColumn<GradedRatings>("before");
    QTest::addColumn<QStringList>("raisedBy");
    // Twenty good ratings, the size of the newest run these rows use.
    const QString allGood = QString(20, u'G');
    // 380 of 380 good, a rate of 100 over all.
    const GradedRatings steady = graded(allGood, 380, 380);
    // 17 of the newest 20 good: 85.0 against 95.0 over all.
    const QString threeBad = QStringLiteral("GBGGGGBGGGGGGGBGGGGG");
    // The positions of the three B letters in threeBad.
    const QStringList theThree = {"k1", "k6", "k14"};
    // 380 of 400 is 95.0 over all and 17 of 20 is 85.0 newest: exactly ten points, so the alert is
    // raised.
    QTest::newRow("ten points") << graded(threeBad, 380, 400) << steady << theThree;
    // Two bad among the newest 20 gives 90.0 against 95.0, five points, so nothing is raised.
    QTest::newRow("less than ten points")
        << graded(QStringLiteral("GBGGGGBGGGGGGGGGGGGG"), 380, 400) << steady << QStringList{};
    // 949 of 1000 is 94.9: 9.9 points.
    QTest::newRow("just under ten points")
        << graded(threeBad, 949, 1000) << steady << QStringList{};
    // 1899 of 2000 is 94.95, shown as 95.0: as the user reads the rates, ten points.
    QTest::newRow("rates as shown") << graded(threeBad, 1899, 2000) << steady << theThree;
    // Ten bad among the newest 20 gives 50.0 against about 74.4 over all. That is far past ten
    // points, yet with 39 graded nothing is raised.
    QTest::newRow("39 graded") << graded(QStringLiteral("BBBBBBBBBBGGGGGGGGGG"), 29, 39)
                               << graded(allGood, 29, 29) << QStringList{};
    // 30 of 40 is 75.0 against 10 of 20 is 50.0: 25 points, and 40 graded is enough, so the ten
    // bad keys are named.
    QTest::newRow("40 graded") << graded(QStringLiteral("BBBBBBBBBBGGGGGGGGGG"), 30, 40)
                               << graded(allGood, 30, 30)
                               << QStringList{"k0", "k1", "k2", "k3", "k4",
                                              "k5", "k6", "k7", "k8", "k9"};
    // Only 19 newest ratings, so no newest-20 rate exists and nothing is raised.
    QTest::newRow("fewer than 20 newest")
        << graded(QStringLiteral("BBBBBBBBBBGGGGGGGGG"), 380, 400) << steady << QStringList{};
    // Skipping the ungraded k1, the newest 20 graded ratings are k0 and k2 to k20. Their bad ones
    // sit at k2, k7 and k15.
    QTest::newRow("ungraded among the newest passed over")
        << graded(QStringLiteral("G-BGGGGBGGGGGGGBGGGGG"), 380, 400) << steady
        << QStringList{"k2", "k7", "k15"};
    // 中评 is not good, so three N letters lower the newest rate just as three B letters do.
    QTest::newRow("中评 count against the rate")
        << graded(QStringLiteral("GNGGGGNGGGGGGGNGGGGG"), 380, 400) << steady
        << QStringList{"k1", "k6", "k14"};
    // Told once: the drop held already when the checks before judged.
    QTest::newRow("lasting drop") << graded(threeBad, 380, 401) << graded(threeBad, 380, 400)
                                  << QStringList{};
    // 29 of 39 was too few to judge before, so the drop now counts as new and is told.
    QTest::newRow("too few before, dropped now")
        << graded(QStringLiteral("BBBBBBBBBBGGGGGGGGGG"), 30, 40)
        << graded(QStringLiteral("BBBBBBBBBBGGGGGGGGG"), 29, 39)
        << QStringList{"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
    // The drop held before but not now, so nothing is raised.
    QTest::newRow("recovered") << steady << graded(threeBad, 380, 400) << QStringList{};
}

void TestWatch::goodRateDrop() {
    QFETCH(GradedRatings, now);
    QFETCH(GradedRatings, before);
    QFETCH(QStringList, raisedBy);
    // The alert depends on both states. A drop is told only when it holds now and did not hold for
    // the checks before.
    const std::optional<Alert> alert = watch::goodRateDrop(now, before);
    QCOMPARE(alert.has_value(), !raisedBy.isEmpty());
    if (alert)
        QCOMPARE(*alert, (Alert{Alert::Kind::GoodRateDrop, {}, raisedBy}));
}

void TestWatch::recurringTerms_data() {
    QTest::addColumn<QList<StoredRating>>("complaints");
    QTest::addColumn<QStringList>("alerted");
    // Each alert as its term, then its ratings' keys.
    QTest::addColumn<QList<QStringList>>("alerts");
    // Three distinct complaints, each saying 起球, each first stored an hour before kNow.
    const QList<StoredRating> three = {complaint("a", "又起球了"), complaint("b", "起球严重"),
                                       complaint("c", "洗了就起球")};
    // Three complaints sharing a term within the window raise one alert: the term, then the
    // complaints' keys.
    QTest::newRow("three complaints")
        << three << QStringList{} << QList<QStringList>{{"起球", "a", "b", "c"}};
    // Two complaints are below the count that raises an alert.
    QTest::newRow("two complaints") << three.mid(0, 2) << QStringList{} << QList<QStringList>{};
    // A term in the alerted list is not raised again.
    QTest::newRow("told within the window") << three << QStringList{"起球"} << QList<QStringList>{};
    // 破损 appears twice in a and once in b, but that is only two complaints.
    QTest::newRow("twice in one complaint counts once")
        << QList<StoredRating>{complaint("a", "破损，破损"), complaint("b", "包装破损")}
        << QStringList{} << QList<QStringList>{};
    // The follow-up text is searched too, and a 中评 counts as a complaint.
    QTest::newRow("in a follow-up")
        << QList<StoredRating>{three[0], three[1],
                               complaint("c", "物流快", 1h, Grade::Neutral, "追评：又起球了")}
        << QStringList{} << QList<QStringList>{{"起球", "a", "b", "c"}};
    // A 好评 saying the term is not counted, leaving only two complaints.
    QTest::newRow("a 好评 is no complaint")
        << QList<StoredRating>{three[0], three[1], complaint("c", "没有起球", 1h, Grade::Good)}
        << QStringList{} << QList<QStringList>{};
    // The window's length comes from the library constant. These rows check its edge: exactly its
    // age is still recent, and one second older is not.
    const std::chrono::seconds week = watch::RecentWindow;
    QTest::newRow("first stored a week ago")
        << QList<StoredRating>{three[0], three[1], complaint("c", "起球", week)} << QStringList{}
        << QList<QStringList>{{"起球", "a", "b", "c"}};
    QTest::newRow("first stored before the week")
        << QList<StoredRating>{three[0], three[1], complaint("c", "起球", week + 1s)}
        << QStringList{} << QList<QStringList>{};
    // The clock moved back since it was stored: still recent.
    QTest::newRow("first stored after now")
        << QList<StoredRating>{three[0], three[1], complaint("c", "起球", -2h)} << QStringList{}
        << QList<QStringList>{{"起球", "a", "b", "c"}};
    // 破损 is in a, b, c and f, four complaints, so it comes first. 做工, 包装 and 粗糙 are in three each
    // and follow in order of their texts.
    QTest::newRow("the most complained-of first, then by text")
        << QList<StoredRating>{complaint("a", "包装破损"),       complaint("b", "做工粗糙包装破损"),
                               complaint("c", "破损"),           complaint("d", "做工粗糙"),
                               complaint("e", "做工粗糙，包装"), complaint("f", "破损")}
        << QStringList{}
        << QList<QStringList>{{"破损", "a", "b", "c", "f"},
                              {"做工", "b", "d", "e"},
                              {"包装", "a", "b", "e"},
                              {"粗糙", "b", "d", "e"}};
    // 包装 was told already and is dropped, while 破损 in the same three complaints is still new.
    QTest::newRow("one told, the other new")
        << QList<StoredRating>{complaint("a", "包装破损"), complaint("b", "包装破损"),
                               complaint("c", "包装破损")}
        << QStringList{"包装"} << QList<QStringList>{{"破损", "a", "b", "c"}};
}

void TestWatch::recurringTerms() {
    QFETCH(QList<StoredRating>, complaints);
    QFETCH(QStringList, alerted);
    QFETCH(QList<QStringList>, alerts);
    // recurringTerms takes its terms from this finder, so the expected terms are the ones it finds
    // in the comments.
    analysis::TermFinder finder;
    QList<Alert> expected;
    // In each row of alerts, the first string is the term and the rest are rating keys.
    for (const QStringList& alert : alerts)
        expected.append({Alert::Kind::RecurringTerm, alert.first(), alert.mid(1)});
    const QList<Alert> raised = watch::recurringTerms(complaints, alerted, kNow, finder);
    // Spells what was raised as term:keys pairs, so a failure shows the actual alerts.
    QStringList terms;
    for (const Alert& alert : raised)
        terms << alert.term + u':' + alert.ratings.join(u',');
    QVERIFY2(raised == expected, qPrintable(terms.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestWatch)
#include "tst_watch.moc"
