#include "watch/Schedule.h"

#include <QTest>

using namespace std::chrono_literals;

// The watch list's rules: intervals and due times.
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
};

namespace {

const QDateTime kNow(QDate(2026, 11, 10), QTime(12, 0), Qt::UTC);

} // namespace

void TestWatch::intervalTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<watch::Interval>>("interval");
    QTest::newRow("an hour") << "1h" << std::optional(watch::Interval::Hour);
    QTest::newRow("six hours") << "6h" << std::optional(watch::Interval::SixHours);
    QTest::newRow("a day") << "1d" << std::optional(watch::Interval::Day);
    QTest::newRow("a week") << "7d" << std::optional(watch::Interval::Week);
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
    if (interval)
        QCOMPARE(watch::intervalText(*interval), text);
}

void TestWatch::intervalLengths() {
    const QList<std::pair<watch::Interval, std::chrono::seconds>> lengths = {
        {watch::Interval::Hour, 1h},
        {watch::Interval::SixHours, 6h},
        {watch::Interval::Day, 24h},
        {watch::Interval::Week, 168h}};
    for (const auto& [interval, length] : lengths) {
        QCOMPARE(watch::lengthOf(interval).count(), length.count());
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
    const QDateTime checked = kNow.addSecs(-3600);
    QTest::newRow("never checked: at once")
        << QDateTime() << std::chrono::seconds(24h) << kNow << kNow;
    QTest::newRow("within the interval")
        << checked.addDays(1) << std::chrono::seconds(24h) << kNow << checked.addDays(1);
    QTest::newRow("due now") << kNow << std::chrono::seconds(6h) << kNow << kNow;
    // A week with no program running: one check, then one interval from it.
    QTest::newRow("long past") << kNow.addDays(-6) << std::chrono::seconds(24h) << kNow
                               << kNow.addDays(-6);
    QTest::newRow("clock moved forward") << checked.addSecs(3600) << std::chrono::seconds(1h)
                                         << kNow.addDays(2) << checked.addSecs(3600);
    QTest::newRow("clock moved back a minute")
        << kNow.addSecs(60 + 3600) << std::chrono::seconds(1h) << kNow << kNow.addSecs(3600);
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
    QCOMPARE(watch::nextDue(held, interval, now), due);
}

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
    const QDateTime held = kNow.addSecs(interval.count());
    const QDateTime now = kNow.addSecs(-back.count());
    const QDateTime due = watch::nextDue(held, interval, now);
    // Not at once again, and no longer than one interval away.
    QVERIFY(due > now);
    QVERIFY(due <= now.addSecs(interval.count()));
    // Kept, it holds as the clock goes on, and comes.
    for (const qint64 step :
         {qint64(1), qint64(interval.count() / 2), qint64(interval.count() - 1)})
        QCOMPARE(watch::nextDue(due, interval, now.addSecs(step)), due);
    QCOMPARE(watch::nextDue(due, interval, due), due);
}

QTEST_GUILESS_MAIN(TestWatch)
#include "tst_watch.moc"
