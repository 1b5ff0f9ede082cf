/*
 * Tests the helpers that lay out the analysis window's figures: the count and percentage axes, how
 * often month labels are drawn, variant labels elided to a width, a term marked in a comment, and
 * the facts line under a saved picture. Each slot reads the rows of its _data twin through QFETCH
 * and checks one helper's result against them, with no state shared between slots. QTEST_MAIN, not
 * the appless form, supplies the application that the font metrics and text documents below need.
 */
#include "shell/AnalysisFigures.h"

#include <QFontMetrics>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// What the analysis window shows of the figures: its axes, its labels, its marked comments and
// the line under the saved picture's title.
class TestAnalysisView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countScale_data();
    void countScale();
    void percentTop_data();
    void percentTop();
    void monthLabelStep_data();
    void monthLabelStep();
    void variantLabelWithin_data();
    void variantLabelWithin();
    void highlighted_data();
    void highlighted();
    void pictureFacts_data();
    void pictureFacts();
};

void TestAnalysisView::countScale_data() {
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<int>("ticks");
    // In these rows the step is 1, 2 or 5 times a power of ten, and ticks counts every mark from 0
    // to top: seven reaches 8 in steps of 2, marked at 0, 2, 4, 6 and 8, which is five ticks. With
    // nothing counted the top stays 1, so the axis still spans a unit.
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
    // In most rows the top splits into ticks − 1 equal steps: five ticks over 75 give four steps
    // of 20, up to 80. The last row falls back to 100, which three steps do not split evenly.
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
    // In these rows the step is the smallest of 1, 2, 3, 4, 6, 12 or 24 that leaves no more labels
    // than the room allows. For 24 months in a room of 5, a step of 4 would still give six labels,
    // so 6 is taken and gives four; 5 is never chosen.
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

void TestAnalysisView::variantLabelWithin_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    const QString longName =
        QStringLiteral("颜色分类:藏青色加绒加厚款送同色围巾一条限量版;尺码:XXL建议体重160-180斤");
    QTest::newRow("room for it whole") << QStringLiteral("颜色:黑 尺码:L") << 2000 << true;
    QTest::newRow("a long one elided in the middle") << longName << 300 << false;
    QTest::newRow("room for the figures alone") << longName << 10 << false;
}

void TestAnalysisView::variantLabelWithin() {
    QFETCH(QString, variant);
    QFETCH(int, width);
    QFETCH(bool, whole);
    // The label's figures must read 40 ratings and 22.5%, which is the 9 complaints among those
    // 40.
    const analysis::VariantCounts counts{variant, 40, 9, 225};
    const QString figures = QStringLiteral("  40条 · 中差评22.5%");
    const QFontMetrics metrics{QFont()};
    const QString label = analysisview::variantLabel(counts, metrics, width);
    if (whole) {
        QCOMPARE(label, variant + figures);
        return;
    }
    // The figures are never cut; the name keeps its start and end where it has room.
    QVERIFY2(label.endsWith(figures), qPrintable(label));
    const QString name = label.chopped(figures.size());
    // When the figures alone fit, the whole label must fit the width, and the elided name keeps
    // its first two characters and its last one around an ellipsis.
    if (metrics.horizontalAdvance(figures) < width) {
        QVERIFY2(metrics.horizontalAdvance(label) <= width, qPrintable(label));
        QVERIFY2(name.startsWith(variant.left(2)) && name.endsWith(variant.right(1)) &&
                     name.contains(u'…'),
                 qPrintable(name));
    } else {
        // With no room even for the figures, the name shrinks to nothing or to a lone ellipsis.
        QVERIFY2(name.isEmpty() || name == u"…", qPrintable(name));
    }
}

void TestAnalysisView::highlighted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("marked");
    // Both occurrences are marked separately, including the one after the comma.
    QTest::newRow("each time it is said") << "差评:起球了，洗了又起球"
                                          << "起球" << QStringList{"起球", "起球"};
    QTest::newRow("markup in the comment stays text") << "<b>拍大一码</b> & 偏小"
                                                      << "拍大一码" << QStringList{"拍大一码"};
    QTest::newRow("the follow-up on its own line") << "中评:物流太慢\n追评:又起球了"
                                                   << "起球" << QStringList{"起球"};
    QTest::newRow("not said") << "物流很快"
                              << "起球" << QStringList{};
}

void TestAnalysisView::highlighted() {
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(QStringList, marked);
    // Read back as the list draws it: the same text, the term's occurrences bold on a colour.
    QTextDocument document;
    document.setHtml(analysisview::highlighted(text, term));
    // The plain text read back must equal the input, so the comment's own <b> and & are shown as
    // characters rather than taken as markup.
    QCOMPARE(document.toPlainText(), text);
    QStringList bold;
    // The follow-up after the newline forms a second block, so every block is walked.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Any weight above Normal counts as marked, and each marked fragment must also carry a
            // background.
            if (format.fontWeight() > QFont::Normal) {
                QVERIFY(format.hasProperty(QTextFormat::BackgroundBrush));
                bold << it.fragment().text();
            }
        }
    }
    QCOMPARE(bold, marked);
}

void TestAnalysisView::pictureFacts_data() {
    QTest::addColumn<QString>("heading");
    // The rate is given in tenths of a percent, so 935 shows as 93.5%.
    QTest::addColumn<qint64>("goodRate"); // -1: none
    QTest::addColumn<QDate>("first");     // invalid: no dated rating
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("facts");
    QTest::newRow("graded over months")
        << "列表中的740条评价,不含匿名用户" << 935LL << QDate(2025, 3, 1) << QDate(2026, 11, 1)
        << "列表中的740条评价,不含匿名用户 · 好评率93.5% · 2025-03至2026-11 · 生成于2026-12-14";
    QTest::newRow("one month")
        << "评价库中的1000条评价" << 1000LL << QDate(2026, 11, 1) << QDate(2026, 11, 1)
        << "评价库中的1000条评价 · 好评率100.0% · 2026-11 · 生成于2026-12-14";
    QTest::newRow("no grades, no dates")
        << "列表中的3条评价" << -1LL << QDate() << QDate() << "列表中的3条评价 · 生成于2026-12-14";
}

void TestAnalysisView::pictureFacts() {
    QFETCH(QString, heading);
    QFETCH(qint64, goodRate);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, facts);
    analysis::Analysis figures;
    // Leaving goodRate unset for −1 drops the rate from the facts line.
    if (goodRate >= 0)
        figures.goodRate = goodRate;
    // Adds one empty month for each month from first through last. An invalid first adds none, so
    // the facts show no range, and equal bounds show a single month.
    for (QDate month = first; month.isValid() && month <= last; month = month.addMonths(1)) {
        analysis::MonthCounts counts;
        counts.month = month;
        figures.months << counts;
    }
    // A fixed generation date keeps the 生成于 part of the line predictable.
    QCOMPARE(analysisview::pictureFacts(heading, figures, QDate(2026, 12, 14)), facts);
}

QTEST_MAIN(TestAnalysisView)
#include "tst_analysis_view.moc"
