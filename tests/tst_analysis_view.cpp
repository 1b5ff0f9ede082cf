#include "shell/AnalysisFigures.h"

#include <QTest>

// The analysis window's axes: where they end and which months they label.
class TestAnalysisView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countScale_data();
    void countScale();
    void percentTop_data();
    void percentTop();
    void monthLabelStep_data();
    void monthLabelStep();
};

void TestAnalysisView::countScale_data() {
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<int>("ticks");
    QTest::newRow("nothing counted") << 0LL << 1LL << 2;
    QTest::newRow("one") << 1LL << 1LL << 2;
    QTest::newRow("five in ones") << 5LL << 5LL << 6;
    QTest::newRow("six in twos") << 6LL << 6LL << 4;
    QTest::newRow("seven up to eight") << 7LL << 8LL << 5;
    QTest::newRow("eleven in fives") << 11LL << 15LL << 4;
    QTest::newRow("forty-seven up to fifty") << 47LL << 50LL << 6;
    QTest::newRow("fifty stays") << 50LL << 50LL << 6;
    QTest::newRow("a hundred and twenty-nine in fifties") << 129LL << 150LL << 4;
    QTest::newRow("a million and one") << 1'000'001LL << 1'500'000LL << 4;
}

void TestAnalysisView::countScale() {
    QFETCH(qint64, largest);
    QFETCH(qint64, top);
    QFETCH(int, ticks);
    const analysisview::CountScale scale = analysisview::countScale(largest);
    QCOMPARE(scale.top, top);
    QCOMPARE(scale.ticks, ticks);
}

void TestAnalysisView::percentTop_data() {
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<qint64>("top");
    QTest::newRow("no complaints") << 0.0 << 6 << 5LL;
    QTest::newRow("three quarters in fours") << 75.0 << 5 << 80LL;
    QTest::newRow("a third in threes") << 33.3 << 4 << 60LL;
    QTest::newRow("all in fives") << 100.0 << 6 << 100LL;
    QTest::newRow("no round top under 100") << 80.0 << 4 << 100LL;
}

void TestAnalysisView::percentTop() {
    QFETCH(double, largest);
    QFETCH(int, ticks);
    QFETCH(qint64, top);
    QCOMPARE(analysisview::percentTop(largest, ticks), top);
}

void TestAnalysisView::monthLabelStep_data() {
    QTest::addColumn<qsizetype>("months");
    QTest::addColumn<qsizetype>("room");
    QTest::addColumn<qsizetype>("step");
    QTest::newRow("a few months, each") << qsizetype(3) << qsizetype(10) << qsizetype(1);
    QTest::newRow("as many as the room") << qsizetype(12) << qsizetype(12) << qsizetype(1);
    QTest::newRow("one more than the room") << qsizetype(13) << qsizetype(12) << qsizetype(2);
    QTest::newRow("two years in eight") << qsizetype(24) << qsizetype(8) << qsizetype(3);
    QTest::newRow("two years in seven") << qsizetype(24) << qsizetype(7) << qsizetype(4);
    QTest::newRow("two years in five") << qsizetype(24) << qsizetype(5) << qsizetype(6);
    QTest::newRow("ten years in ten") << qsizetype(120) << qsizetype(10) << qsizetype(12);
    QTest::newRow("twenty years in ten") << qsizetype(240) << qsizetype(10) << qsizetype(24);
    QTest::newRow("no room: the first alone") << qsizetype(24) << qsizetype(0) << qsizetype(24);
    QTest::newRow("no months") << qsizetype(0) << qsizetype(5) << qsizetype(1);
}

void TestAnalysisView::monthLabelStep() {
    QFETCH(qsizetype, months);
    QFETCH(qsizetype, room);
    QFETCH(qsizetype, step);
    QCOMPARE(analysisview::monthLabelStep(months, room), step);
}

QTEST_MAIN(TestAnalysisView)
#include "tst_analysis_view.moc"
