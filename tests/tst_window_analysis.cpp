/*
 * GUI tests of the analysis window. init gives each test cleared settings, a message box recorder,
 * a temporary folder, and a fresh main window over the fake market that initTestCase starts once;
 * cleanup fails on any unanswered box. Most tests list ratings, open the window from the menu
 * action, wait until it is counted, and read the charts, labels, term table and comment list back
 * through object names with the static helpers. Others take the collecting and library routes,
 * save and compose the picture, and check headings, screen fit, remembered geometry and Escape.
 */
#include "MainWindowControls.h"
#include "WindowMarket.h"
#include "library/Library.h"
#include "shell/AnalysisPicture.h"
#include "shell/AnalysisWindow.h"
#include "shell/LibraryDialog.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/SaveDialog.h"
#include "shell/ScreenFit.h"
#include "tools/SamplePages.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace {

// The static counter gives every rating made in the run its own nickname and id, so ratings never
// collide across tests.
Rating rated(Grade grade, QDate date, const QString& variant, const QString& comment,
             const QString& followUp = {}) {
    static int nick = 0;
    Rating r;
    r.grade = grade;
    r.date = date;
    // An undated rating carries a relative day in its text instead of an ISO date.
    r.dateText = date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("昨天");
    r.variant = variant;
    r.comment = comment;
    r.followUp = followUp;
    r.nickname = QStringLiteral("买家%1").arg(++nick);
    r.credit = QStringLiteral("1");
    r.id = r.nickname;
    return r;
}

const QString kBlack = QStringLiteral("颜色:黑 尺码:L");
const QString kWhite = QStringLiteral("颜色:白 尺码:M");

// Top first, as the list shows them: three complaints in March, good ratings in January and
// March, none in February, one without a day.
QList<Rating> graded() {
    // Black has three ratings (two 差评 and the undated 好评) and white four. The three complaints all
    // fall in March. Of the dated 好评, two are in January and one in March.
    return {
        rated(Grade::Bad, QDate(2026, 3, 15), kBlack, QStringLiteral("起球严重,客服不理人")),
        rated(Grade::Bad, QDate(2026, 3, 2), kBlack, QStringLiteral("洗了&hellip;就起球")),
        rated(Grade::Neutral, QDate(2026, 3, 20), kWhite, QStringLiteral("物流太慢"),
              QStringLiteral("追评:又起球了")),
        rated(Grade::Good, QDate(2026, 3, 1), kWhite, QStringLiteral("质量很好")),
        rated(Grade::Good, QDate(2026, 1, 10), kWhite, QStringLiteral("没有起球,很满意")),
        rated(Grade::Good, QDate(2026, 1, 31), kWhite, QStringLiteral("物流很快")),
        rated(Grade::Good, QDate(), kBlack, QStringLiteral("很好")),
    };
}

} // namespace

// The analysis window over the list's ratings and over a stored item's.
class TestWindowAnalysis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nothingToAnalyse();
    void countedOffTheWindowThread();
    void monthsAsStackedBars();
    void monthLabelsSlantedAndSpaced();
    void variantsWithTheirShares();
    void longVariantsElided();
    void termTableAndItsComments();
    void ungradedRatings();
    void someRatingsUngraded();
    void collectedItem();
    void storedItem();
    void savePicture_data();
    void savePicture();
    void pictureHoldsTheTopTen();
    void heading_data();
    void heading();
    void fitsASmallScreen();
    void sizeAndPlaceRemembered_data();
    void sizeAndPlaceRemembered();
    void closedByEscape();

private:
    // The analysis window over the ratings the list shows, once counted.
    AnalysisWindow* analyse(const QList<Rating>& topFirst);
    AnalysisWindow* openFromMenu();
    static QChart* chart(AnalysisWindow* window, const char* name);
    template <typename T>
    static T* series(AnalysisWindow* window, const char* chartName, const char* name);
    static QList<double> values(AnalysisWindow* window, const char* chartName, const char* set);
    static QStringList categories(AnalysisWindow* window, const char* chartName);
    static QList<QStringList> tableRows(AnalysisWindow* window);
    static QStringList comments(AnalysisWindow* window);
    static void clickTerm(AnalysisWindow* window, int row);
    static QString label(AnalysisWindow* window, const char* name);
    static QStringList drawnTexts(QChartView* view);
    static QString variantToolTip(AnalysisWindow* window, qsizetype variant, bool onLabel);
    static QStringList markedParts(const QString& html);

    // Started once for the whole run; every test's main window fetches through it.
    WindowMarket market;
    // dir, w, ui and boxes are made anew in init and released in cleanup. ui is released before
    // the window it drives.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestWindowAnalysis::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(market.start());
}

void TestWindowAnalysis::init() {
    // Clears stored settings, so no test sees window geometry remembered by an earlier one.
    QSettings().clear();
    boxes = std::make_unique<MessageBox::Recorder>();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
}

void TestWindowAnalysis::cleanup() {
    // Fails when the recorder still holds boxes the test did not take, joining their texts with
    // '|' in the message.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    ui.reset();
    w.reset();
    boxes.reset();
    dir.reset();
}

AnalysisWindow* TestWindowAnalysis::openFromMenu() {
    // The window is looked up as a child of the main window, so this is null when triggering the
    // action opened none.
    ui->find<QAction>("ratingAnalysis")->trigger();
    return w->findChild<AnalysisWindow*>();
}

AnalysisWindow* TestWindowAnalysis::analyse(const QList<Rating>& topFirst) {
    ui->listRatings(topFirst);
    AnalysisWindow* window = openFromMenu();
    // Returns null when counting does not finish within qWaitFor's timeout, so the caller's
    // QVERIFY(window) fails.
    if (window && !QTest::qWaitFor([window] { return window->isCounted(); }))
        return nullptr;
    return window;
}

QChart* TestWindowAnalysis::chart(AnalysisWindow* window, const char* name) {
    auto* view = window->findChild<QChartView*>(QString::fromLatin1(name));
    // Null when no view has that name.
    return view ? view->chart() : nullptr;
}

template <typename T>
T* TestWindowAnalysis::series(AnalysisWindow* window, const char* chartName, const char* name) {
    // The named chart is expected to exist. The series is found by object name and cast, giving
    // null when it is of another type.
    for (QAbstractSeries* s : chart(window, chartName)->series())
        if (s->objectName() == QLatin1String(name))
            return qobject_cast<T*>(s);
    return nullptr;
}

QList<double> TestWindowAnalysis::values(AnalysisWindow* window, const char* chartName,
                                         const char* set) {
    // The month chart's bars are monthBars; any other chart name reads variantBars.
    const char* seriesName = QByteArray(chartName) == "monthChart" ? "monthBars" : "variantBars";
    auto* bars = series<QAbstractBarSeries>(window, chartName, seriesName);
    if (!bars)
        return {};
    for (QBarSet* s : bars->barSets()) {
        if (s->objectName() == QLatin1String(set)) {
            QList<double> all;
            for (int i = 0; i < s->count(); ++i)
                all << s->at(i);
            return all;
        }
    }
    // {-1} marks a set that is absent, keeping it apart from an empty set. Tests assert absence by
    // comparing with QList{-1}.
    return {-1};
}

QStringList TestWindowAnalysis::categories(AnalysisWindow* window, const char* chartName) {
    // The first category axis is read, of either kind, so the same helper serves both charts
    // whichever category axis each uses.
    for (QAbstractAxis* axis : chart(window, chartName)->axes()) {
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            return c->categories();
        if (auto* c = qobject_cast<QCategoryAxis*>(axis))
            return c->categoriesLabels();
    }
    return {};
}

QList<QStringList> TestWindowAnalysis::tableRows(AnalysisWindow* window) {
    // The header row comes first, then each row's cell texts. Every cell is expected to hold an
    // item.
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("termTable"));
    QList<QStringList> rows;
    QStringList header;
    for (int column = 0; column < table->columnCount(); ++column)
        header << table->horizontalHeaderItem(column)->text();
    rows << header;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells;
    }
    return rows;
}

QStringList TestWindowAnalysis::comments(AnalysisWindow* window) {
    auto* list = window->findChild<QListWidget*>(QStringLiteral("termComments"));
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void TestWindowAnalysis::clickTerm(AnalysisWindow* window, int row) {
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("termTable"));
    // Clicks the centre of the row's first cell in the viewport, as a user would, so the table's
    // own selection handling runs.
    const QRect cell = table->visualItemRect(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

QString TestWindowAnalysis::label(AnalysisWindow* window, const char* name) {
    auto* shown = window->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing or hidden label reads as "(hidden)", so tests check hidden labels with the same
    // comparison as shown ones.
    return shown && shown->isVisible() ? shown->text() : QStringLiteral("(hidden)");
}

QStringList TestWindowAnalysis::drawnTexts(QChartView* view) {
    QStringList texts;
    // Collects the texts of visible text items in the scene, which are the labels actually drawn,
    // not just those the axis holds.
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

// The tooltip over a variant's bar, or over its label left of the bars.
QString TestWindowAnalysis::variantToolTip(AnalysisWindow* window, qsizetype variant,
                                           bool onLabel) {
    auto* view = window->findChild<QChartView*>(QStringLiteral("variantChart"));
    QChart* shown = view->chart();
    auto* bars = series<QAbstractBarSeries>(window, "variantChart", "variantBars");
    // Categories run bottom up while variants count from the top. With two bars, variant 0 is
    // category 1.
    const qsizetype category = bars->barSets().first()->count() - 1 - variant;
    // Every bar's value is at least one rating, so x = 0.5 lies inside the bar. The point is
    // mapped from chart values to the scene and then to the view.
    QPointF at = shown->mapToPosition(QPointF(0.5, double(category)), bars);
    if (onLabel)
        at.setX(shown->plotArea().left() - 20);
    const QPoint inView = view->mapFromScene(shown->mapToScene(at));
    // A synthetic tooltip event at that point. QToolTip::text then gives what the chart showed.
    QHelpEvent help(QEvent::ToolTip, inView, view->viewport()->mapToGlobal(inView));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::text();
}

// The parts of a listed comment drawn bold.
QStringList TestWindowAnalysis::markedParts(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    QStringList parts;
    // Walks each block's fragments and keeps the text of those whose weight is above normal, the
    // bold parts.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() > QFont::Normal)
                parts << it.fragment().text();
    return parts;
}

void TestWindowAnalysis::nothingToAnalyse() {
    // With nothing listed, no window opens and one box says so.
    QVERIFY(!openFromMenu());
    QCOMPARE(boxes->texts(), QStringList{"没有可分析数据!"});
    QCOMPARE(boxes->boxes.first().title, "Mavro系列软件");
}

void TestWindowAnalysis::countedOffTheWindowThread() {
    ui->listRatings(graded());
    AnalysisWindow* window = openFromMenu();
    QVERIFY(window);
    // The count's result comes through the event loop: nothing is shown yet.
    QVERIFY(!window->isCounted());
    // While counting, the status names how many ratings are being analysed.
    QCOMPARE(label(window, "analysisStatus"), "正在分析7条评价…");
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("savePicture"))->isEnabled());
    // The charts stay empty until the count's result arrives.
    QVERIFY(chart(window, "monthChart")->series().isEmpty());
    // The spy is attached before waiting. wait returns true only when counted is emitted within
    // its timeout.
    QSignalSpy counted(window, &AnalysisWindow::counted);
    QVERIFY(counted.wait());
    QCOMPARE(label(window, "analysisStatus"), "共7条评价");
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("savePicture"))->isEnabled());
    QCOMPARE(window->windowTitle(), "评价分析");
}

void TestWindowAnalysis::monthsAsStackedBars() {
    AnalysisWindow* window = analyse(graded());
    QVERIFY(window);
    // February lies between months with ratings, so it is kept as a category with empty bars.
    QCOMPARE(categories(window, "monthChart"), QStringList({"2026-01", "2026-02", "2026-03"}));
    // February has no rating: an empty bar.
    QCOMPARE(values(window, "monthChart", "good"), QList<double>({2, 0, 1}));
    QCOMPARE(values(window, "monthChart", "neutral"), QList<double>({0, 0, 1}));
    QCOMPARE(values(window, "monthChart", "bad"), QList<double>({0, 0, 2}));
    // Every rating has a grade: no 未分类 set.
    QCOMPARE(values(window, "monthChart", "unclassified"), QList<double>{-1});
    QStringList sets;
    for (QBarSet* s : series<QAbstractBarSeries>(window, "monthChart", "monthBars")->barSets())
        sets << s->label();
    QCOMPARE(sets, QStringList({"好评", "中评", "差评"}));
    // The share of 中评 and 差评 over the months with ratings, on the right-hand axis.
    auto* share = series<QLineSeries>(window, "monthChart", "complaintShare");
    QVERIFY(share);
    // Points exist only for months with ratings. January has 0 complaints of 2, so 0; March has 3
    // of 4, so 75. February, at x = 1, has none.
    QCOMPARE(share->points(), QList<QPointF>({{0, 0}, {2, 75}}));
    auto* shareAxis = qobject_cast<QValueAxis*>(share->attachedAxes().constLast());
    QVERIFY(shareAxis);
    QCOMPARE(shareAxis->alignment(), Qt::AlignRight);
    // The right-hand axis covers the highest share but goes no higher than 100.
    QVERIFY(shareAxis->max() >= 75);
    QVERIFY(shareAxis->max() <= 100);
    // The one 好评 without a date is left out of the months and told here.
    QCOMPARE(label(window, "undatedNote"), "1条评价没有日期");
}

void TestWindowAnalysis::monthLabelsSlantedAndSpaced() {
    // Two years of months: slanted labels, every few months where all would crowd the axis;
    // each one shown is drawn, the ends too.
    QList<Rating> ratings;
    QStringList months;
    // One 好评 in each of 24 months, from January 2025.
    for (int month = 0; month < 24; ++month) {
        const QDate day = QDate(2025, 1, 1).addMonths(month);
        ratings << rated(Grade::Good, day, kWhite, {});
        months << day.toString(u"yyyy-MM");
    }
    AnalysisWindow* window = analyse(ratings);
    QVERIFY(window);
    auto* view = window->findChild<QChartView*>(QStringLiteral("monthChart"));
    const auto monthAxis = [view] {
        for (QAbstractAxis* axis : view->chart()->axes())
            if (axis->objectName() == u"monthAxis")
                return axis;
        return static_cast<QAbstractAxis*>(nullptr);
    };
    QCOMPARE(monthAxis()->labelsAngle(), -45);
    const auto labelledEvery = [&](qsizetype step) {
        QStringList every;
        for (qsizetype i = 0; i < months.size(); i += step)
            every << months[i];
        return every;
    };
    const auto drawnAll = [&] {
        const QStringList drawn = drawnTexts(view);
        const QStringList shown = categories(window, "monthChart");
        return !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(),
                                               [&](const QString& m) { return drawn.contains(m); });
    };
    // As narrow as the window goes: every few months from the first.
    window->resize(window->minimumSizeHint().width(), window->height());
    // QTRY waits for the chart to lay its labels out again after the resize.
    QTRY_VERIFY(categories(window, "monthChart").size() < 24);
    const QStringList narrow = categories(window, "monthChart");
    // Rounds 24 / shown upward. For example, 8 labels shown give a step of 3: months 0, 3, …, 21.
    const qsizetype step = (24 + narrow.size() - 1) / narrow.size();
    QCOMPARE(narrow, labelledEvery(step));
    QTRY_VERIFY(drawnAll());
    // Wide enough for every month.
    window->resize(3000, window->height());
    // At 3000 pixels every month has its label.
    QTRY_COMPARE(categories(window, "monthChart"), months);
    QTRY_VERIFY(drawnAll());
}

void TestWindowAnalysis::variantsWithTheirShares() {
    AnalysisWindow* window = analyse(graded());
    QVERIFY(window);
    // The most rated on top: the last category.
    QCOMPARE(
        categories(window, "variantChart"),
        QStringList({"颜色:黑 尺码:L  3条 · 中差评66.7%", "颜色:白 尺码:M  4条 · 中差评25.0%"}));
    // Black has two complaints and white one. The others below are 1 and 3: 好评 and, when grades
    // exist, no fourth kind.
    QCOMPARE(values(window, "variantChart", "variantComplaints"), QList<double>({2, 1}));
    QCOMPARE(values(window, "variantChart", "variantOthers"), QList<double>({1, 3}));

    // Beyond 15 variants, the rest together as 其他.
    QList<Rating> many;
    // Variants 01 to 15 get two ratings each and 16 and 17 one each, with 16's a 差评. The fifteen
    // most rated are kept, and 16 and 17 merge into 其他: 2 ratings, 1 complaint, 50.0%.
    for (int i = 1; i <= 17; ++i)
        for (int n = 0; n < (i <= 15 ? 2 : 1); ++n)
            many << rated(i == 16 ? Grade::Bad : Grade::Good, QDate(2026, 5, 1),
                          QStringLiteral("款式%1").arg(i, 2, 10, QLatin1Char('0')), {});
    // Deletes the first window and clears the list, so the next analysis sees only the new
    // ratings.
    delete window;
    ui->resultList->collection().clear();
    window = analyse(many);
    QVERIFY(window);
    const QStringList shown = categories(window, "variantChart");
    QCOMPARE(shown.size(), 16);
    QCOMPARE(shown.first(), "其他  2条 · 中差评50.0%");
    QCOMPARE(shown.last(), "款式01  2条 · 中差评0.0%");
}

void TestWindowAnalysis::longVariantsElided() {
    const QString longName =
        QStringLiteral("颜色分类:藏青色加绒加厚款送同色围巾一条限量版;尺码:XXL建议体重160-180斤");
    AnalysisWindow* window = analyse({rated(Grade::Bad, QDate(2026, 5, 1), longName, {}),
                                      rated(Grade::Good, QDate(2026, 5, 2), longName, {}),
                                      rated(Grade::Good, QDate(2026, 5, 3), kWhite, {})});
    QVERIFY(window);
    // Cut in its middle, never at its start; the count and share whole.
    const QString label = categories(window, "variantChart").constLast();
    // The start is kept, the middle cut with an ellipsis, and the end from 斤 on stays whole along
    // with the count and share.
    QVERIFY2(label.startsWith(longName.left(5)) && label.contains(u'…') &&
                 label.endsWith(u"斤  2条 · 中差评50.0%"),
             qPrintable(label));
    QCOMPARE(categories(window, "variantChart").constFirst(), "颜色:白 尺码:M  1条 · 中差评0.0%");
    // The whole of it over its bar and over its label.
    const QString whole = longName + QStringLiteral("  2条 · 中差评50.0%");
    // Variant 0 is the top bar, the long name with two ratings. Its bar and its label both show
    // the full text.
    QCOMPARE(variantToolTip(window, 0, false), whole);
    QCOMPARE(variantToolTip(window, 0, true), whole);
    QCOMPARE(variantToolTip(window, 1, false), "颜色:白 尺码:M  1条 · 中差评0.0%");
}

void TestWindowAnalysis::termTableAndItsComments() {
    AnalysisWindow* window = analyse(graded());
    QVERIFY(window);
    // With graded ratings, no note about missing grades is shown.
    QCOMPARE(label(window, "termNote"), "(hidden)");
    QCOMPARE(label(window, "termsTitle"), "中差评中多见的词");
    const QList<QStringList> rows = tableRows(window);
    QCOMPARE(rows.first(), QStringList({"词语", "中差评", "好评", "倍数"}));
    // 起球: in all 3 complaints (a follow-up's too) and in 1 of the 4 好评: 3/3 against 1/4.
    QCOMPARE(rows.at(1), QStringList({"起球", "3", "1", "4.0"}));
    // A term absent from every 好评 shows 仅中差评 instead of a ratio, since there is nothing to divide
    // by.
    for (const QStringList& row : rows.mid(2))
        if (row.at(2) == u"0")
            QCOMPARE(row.at(3), "仅中差评");

    QCOMPARE(comments(window), QStringList());
    // Row 0 is the term with the most complaints, 起球.
    clickTerm(window, 0);
    QCOMPARE(label(window, "termCommentsTitle"), "含“起球”的中差评(3条)");
    // Cleaned as the list shows them, the follow-up under its comment.
    QCOMPARE(comments(window), QStringList({"差评:起球严重,客服不理人", "差评:洗了…就起球",
                                            "中评:物流太慢\n追评:又起球了"}));
    // Drawn with the term marked where it is said.
    auto* list = window->findChild<QListWidget*>(QStringLiteral("termComments"));
    // Each item keeps its HTML under Qt::UserRole, with only the term drawn bold.
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(markedParts(list->item(row)->data(Qt::UserRole).toString()), QStringList{"起球"});
    // Another term lists its own.
    const int slow = int(std::find_if(rows.cbegin(), rows.cend(),
                                      [](const QStringList& r) { return r.first() == u"客服"; }) -
                         rows.cbegin()) -
                     1;
    // The table rows above include the header, so one is taken off to get the table row to click.
    QVERIFY(slow > 0);
    clickTerm(window, slow);
    QCOMPARE(comments(window), QStringList({"差评:起球严重,客服不理人"}));
}

void TestWindowAnalysis::ungradedRatings() {
    QList<Rating> ratings = graded();
    for (Rating& r : ratings)
        r.grade = Grade::None;
    AnalysisWindow* window = analyse(ratings);
    QVERIFY(window);
    // Ungraded ratings all go to the 未分类 set: two in January and four in March. The undated one is
    // in no month.
    QCOMPARE(values(window, "monthChart", "unclassified"), QList<double>({2, 0, 4}));
    QCOMPARE(values(window, "monthChart", "good"), QList<double>({0, 0, 0}));
    // A share of none in every month tells nothing: no line.
    QVERIFY(!series<QLineSeries>(window, "monthChart", "complaintShare"));
    // Without grades, the labels drop the complaint share.
    QCOMPARE(categories(window, "variantChart"),
             QStringList({"颜色:黑 尺码:L  3条", "颜色:白 尺码:M  4条"}));
    QCOMPARE(values(window, "variantChart", "variantOthers"), QList<double>({3, 4}));
    // No complaint set exists, because no rating is 中评 or 差评.
    QCOMPARE(values(window, "variantChart", "variantComplaints"), QList<double>{-1});

    // Every comment counts, 好评 ones too.
    QCOMPARE(label(window, "termNote"), "该商品的评价不区分好中差评");
    QCOMPARE(label(window, "termsTitle"), "评价中多见的词");
    const QList<QStringList> rows = tableRows(window);
    // Without grades, the table has only the term and its rating count.
    QCOMPARE(rows.first(), QStringList({"词语", "评价数"}));
    // 起球 is in the three complaints and also in the 好评 that says 没有起球, so it counts four.
    QCOMPARE(rows.at(1), QStringList({"起球", "4"}));
    clickTerm(window, 0);
    QCOMPARE(label(window, "termCommentsTitle"), "含“起球”的评价(4条)");
    // With no grades, comments carry no grade prefix.
    QCOMPARE(comments(window), QStringList({"起球严重,客服不理人", "洗了…就起球",
                                            "物流太慢\n追评:又起球了", "没有起球,很满意"}));
}

void TestWindowAnalysis::someRatingsUngraded() {
    QList<Rating> ratings = graded();
    // Index 3 is the March 好评. Made ungraded, March still shows 75, so the share is taken over all
    // four March ratings, the ungraded one included.
    ratings[3].grade = Grade::None;
    AnalysisWindow* window = analyse(ratings);
    QVERIFY(window);
    QCOMPARE(values(window, "monthChart", "good"), QList<double>({2, 0, 0}));
    QCOMPARE(values(window, "monthChart", "unclassified"), QList<double>({0, 0, 1}));
    QCOMPARE(series<QLineSeries>(window, "monthChart", "complaintShare")->points(),
             QList<QPointF>({{0, 0}, {2, 75}}));
    // With some ratings graded, the note about missing grades stays hidden.
    QCOMPARE(label(window, "termNote"), "(hidden)");
}

void TestWindowAnalysis::collectedItem() {
    // Shrinks the run's waits so collecting finishes quickly.
    ui->run->setWaitScale(0.001);
    ui->linkBox->setEnabled(true);
    auto* all = ui->find<QPushButton>("CommandAll");
    all->setEnabled(true);
    // The item's link on the fake market's host.
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=540000000007").arg(market.host));
    QTest::mouseClick(all, Qt::LeftButton);
    // Waits for the status that tells the collection is done.
    QTRY_VERIFY(w->statusText().startsWith(u"采集完成,共"));
    const int listed = ui->resultList->count();
    qint64 good = 0, complaints = 0;
    // List positions run from 1 to count.
    for (int position = 1; position <= listed; ++position) {
        const Grade grade = ui->resultList->rating(position).grade;
        good += grade == Grade::Good;
        complaints += grade == Grade::Neutral || grade == Grade::Bad;
    }
    QVERIFY(complaints > 0);

    AnalysisWindow* window = openFromMenu();
    QVERIFY(window);
    QTRY_VERIFY(window->isCounted());
    QCOMPARE(window->windowTitle(), "评价分析 - 新款双肩包 大容量通勤背包");
    // The rows the list shows, anonymous buyers' left out as there.
    QVERIFY(ui->resultList->collection().unlisted() > 0);
    QCOMPARE(label(window, "analysisHeading"),
             QStringLiteral("列表中的%1条评价,不含匿名用户").arg(listed));
    // Every collected rating falls in one month.
    QCOMPARE(categories(window, "monthChart"), QStringList{"2026-11"});
    QCOMPARE(values(window, "monthChart", "good"), QList<double>{double(good)});
    const double neutral = values(window, "monthChart", "neutral").value(0);
    const double bad = values(window, "monthChart", "bad").value(0);
    QCOMPARE(neutral + bad, double(complaints));
    // There is one variant, and its others set holds just the 好评, so complaints make up the rest.
    QCOMPARE(values(window, "variantChart", "variantOthers"), QList<double>{double(good)});
    QCOMPARE(categories(window, "variantChart").size(), 1);
    QVERIFY(categories(window, "variantChart")
                .first()
                .startsWith(QStringLiteral("颜色分类:白色;尺码:L  %1条").arg(listed)));
    QCOMPARE(label(window, "undatedNote"), "(hidden)");

    // Each term lists as many comments as its count, each with the term in it.
    const QList<QStringList> rows = tableRows(window);
    // At least three term rows, and no more than 30 term rows below the header.
    QVERIFY(rows.size() > 3);
    QVERIFY(rows.size() <= 31);
    for (int row = 0; row < 3; ++row) {
        clickTerm(window, row);
        const QStringList shown = comments(window);
        // The count column equals the number of comments listed for the term.
        QCOMPARE(QString::number(shown.size()), rows.at(row + 1).at(1));
        for (const QString& text : shown) {
            QVERIFY2(text.contains(rows.at(row + 1).first()), qPrintable(text));
            QVERIFY2(text.startsWith(u"中评:") || text.startsWith(u"差评:"), qPrintable(text));
        }
    }
}

void TestWindowAnalysis::storedItem() {
    // The library's database file lives in the test's temporary folder.
    Library library(dir->filePath(QStringLiteral("ratings.sqlite")));
    QSignalSpy opened(&library, &Library::opened);
    MainWindow window(*market.fetcher, &library);
    // Waits until the library reports it has opened.
    QTRY_COMPARE(opened.size(), 1);
    const QString title = QStringLiteral("存库商品");
    QVERIFY(market.collectText(window,
                               ratingPage({{"起球严重", "甲", "-1", "1"},
                                           {"质量好", "乙", "1", "1"},
                                           {"起球了", "丙***", "0", "1", true}}),
                               title));
    QTRY_VERIFY(library.items().size() == 1);
    // Waits until all three ratings are stored and read back.
    QTRY_COMPARE(
        library.loadItem(Market::Taobao, library.items().first().item.itemId)->ratings.size(), 3);
    // The list leaves the anonymous buyer out; the library keeps every rating.
    QCOMPARE(MainWindowControls(window).resultList->count(), 2);
    MainWindowControls(window).find<QAction>("ratingLibrary")->trigger();
    QTRY_VERIFY(window.findChild<LibraryDialog*>());
    auto* dialog = window.findChild<LibraryDialog*>();
    auto* analyseButton = dialog->findChild<QPushButton*>(QStringLiteral("ratingAnalysis"));
    QVERIFY(analyseButton);
    QCOMPARE(analyseButton->text(), "评价分析…");
    dialog->findChild<QTableWidget*>(QStringLiteral("items"))->selectRow(0);
    analyseButton->click();
    // The dialog closes once analysis is asked for.
    QTRY_VERIFY(!window.findChild<LibraryDialog*>());
    // Opened once the library has read the ratings, off the window's thread.
    QTRY_VERIFY(window.findChild<AnalysisWindow*>());
    auto* analysis = window.findChild<AnalysisWindow*>();
    QTRY_VERIFY(analysis->isCounted());
    QCOMPARE(analysis->windowTitle(), QStringLiteral("评价分析 - ") + title);
    QCOMPARE(label(analysis, "analysisStatus"), "共3条评价");
    QCOMPARE(label(analysis, "analysisHeading"), "评价库中的3条评价");
    // 起球 is in two complaints, one from the buyer the list leaves out, and in no 好评: the library's
    // analysis counts every stored rating.
    QCOMPARE(tableRows(analysis).at(1), QStringList({"起球", "2", "0", "仅中差评"}));
}

void TestWindowAnalysis::savePicture_data() {
    QTest::addColumn<QString>("answer"); // the path picked, "-" for the temporary folder's
    QTest::addColumn<QStringList>("told");
    QTest::newRow("saved") << "-" << QStringList{"成功保存图片!"};
    QTest::newRow("cancelled") << "" << QStringList();
    QTest::newRow("no such folder")
        << "no-such-folder/a.png" << QStringList{"导出失败!无法写入文件:"};
}

void TestWindowAnalysis::savePicture() {
    QFETCH(QString, answer);
    QFETCH(QStringList, told);
    AnalysisWindow* window = analyse(graded());
    QVERIFY(window);
    // "-" saves into the temporary folder, empty cancels, and anything else is a path under a
    // folder that does not exist.
    const QString path = answer == u"-"     ? dir->filePath(QStringLiteral("分析.png"))
                         : answer.isEmpty() ? QString()
                                            : dir->filePath(answer);
    SaveDialog::Recorder dialogs;
    // The recorder answers the next save dialog with this path.
    dialogs.answers << path;
    window->findChild<QPushButton*>(QStringLiteral("savePicture"))->click();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog suggests a file in the documents folder.
    QCOMPARE(dialogs.suggested, QStringList{QDir(documents).filePath(QStringLiteral("评价.png"))});
    QStringList texts = boxes->texts();
    for (QString& text : texts)
        if (text.startsWith(u"导出失败!无法写入文件:"))
            text = QStringLiteral("导出失败!无法写入文件:");
    QCOMPARE(texts, told);
    // Only a successful save leaves a file, exactly one.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), answer == u"-" ? 1 : 0);
    if (answer != u"-")
        return;
    QImageReader reader(path);
    QCOMPARE(reader.format(), "png");
    const QImage picture = reader.read();
    QVERIFY(!picture.isNull());
    // Both charts one under the other, then the table's top rows.
    const QSize month = window->findChild<QChartView*>(QStringLiteral("monthChart"))->size();
    const QSize variant = window->findChild<QChartView*>(QStringLiteral("variantChart"))->size();
    QVERIFY(picture.width() >= std::max(month.width(), variant.width()));
    // The picture holds both charts plus at least 100 pixels for the table, and stays under four
    // times the charts' height.
    QVERIFY(picture.height() >= month.height() + variant.height() + 100);
    QVERIFY(picture.height() < 4 * (month.height() + variant.height()));
}

void TestWindowAnalysis::pictureHoldsTheTopTen() {
    QPixmap chart(300, 200);
    chart.fill(Qt::gray);
    const auto heightWith = [&](int rows) {
        // Both charts use the same grey pixmap. The header and rows are filled in below.
        analysispicture::Parts parts{QStringLiteral("评价分析"), {}, chart, {}, chart, {}, {}, {}};
        parts.header = QStringList({"词语", "中差评", "好评", "倍数"});
        for (int row = 0; row < rows; ++row)
            parts.rows << QStringList({QStringLiteral("词%1").arg(row), "3", "1", "2.0"});
        return analysispicture::compose(parts).height();
    };
    // A row more up to ten, none beyond.
    QVERIFY(heightWith(9) < heightWith(10));
    QCOMPARE(heightWith(30), heightWith(10));
}

void TestWindowAnalysis::heading_data() {
    QTest::addColumn<AnalysisWindow::Source>("source");
    QTest::addColumn<QString>("heading");
    QTest::newRow("the list, anonymous buyers listed")
        << AnalysisWindow::Source::List << "列表中的7条评价";
    QTest::newRow("the list without anonymous buyers")
        << AnalysisWindow::Source::ListWithoutAnonymous << "列表中的7条评价,不含匿名用户";
    QTest::newRow("the library") << AnalysisWindow::Source::Library << "评价库中的7条评价";
}

void TestWindowAnalysis::heading() {
    QFETCH(AnalysisWindow::Source, source);
    QFETCH(QString, heading);
    // Opens directly with each source. The heading is shown at once and is the same after
    // counting.
    AnalysisWindow* window = AnalysisWindow::open(w.get(), {}, graded(), source);
    QCOMPARE(label(window, "analysisHeading"), heading);
    QTRY_VERIFY(window->isCounted());
    QCOMPARE(label(window, "analysisHeading"), heading);
}

void TestWindowAnalysis::fitsASmallScreen() {
    AnalysisWindow* window = analyse(graded());
    QVERIFY(window);
    const QRect available = screenfit::availableArea(window);
    // The test's screen is smaller than the window would be.
    QVERIFY(available.width() < 1240 || available.height() < 860);
    const QRect frame = window->frameGeometry();
    // The whole frame, title bar included, lies within the available area.
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(frame.x())
                                                       .arg(frame.y())));
    auto* save = window->findChild<QPushButton*>(QStringLiteral("savePicture"));
    // The save button lies wholly inside the shrunk window, so it can still be reached.
    QVERIFY(window->rect().contains(QRect(save->mapTo(window, QPoint()), save->size())));
    // The charts on one side of a divider, the terms on the other.
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("analysisSplitter"));
    QVERIFY(splitter);
    QCOMPARE(splitter->count(), 2);
    QVERIFY(splitter->widget(0)->findChild<QChartView*>(QStringLiteral("monthChart")));
    QVERIFY(splitter->widget(0)->findChild<QChartView*>(QStringLiteral("variantChart")));
    QVERIFY(splitter->widget(1)->findChild<QTableWidget*>(QStringLiteral("termTable")));
    QVERIFY(splitter->widget(1)->findChild<QListWidget*>(QStringLiteral("termComments")));
}

void TestWindowAnalysis::sizeAndPlaceRemembered_data() {
    QTest::addColumn<QRect>("closedAt");
    QTest::addColumn<bool>("same"); // else fitted on the screen
    // A remembered geometry on the screen comes back exactly. One off every screen, or larger than
    // the screen, is fitted into the available area instead.
    QTest::newRow("on the screen") << QRect(60, 70, 640, 480) << true;
    QTest::newRow("on a screen gone since") << QRect(5000, 4000, 640, 480) << false;
    QTest::newRow("larger than the screen") << QRect(0, 0, 2400, 1600) << false;
}

void TestWindowAnalysis::sizeAndPlaceRemembered() {
    QFETCH(QRect, closedAt);
    QFETCH(bool, same);
    ui->listRatings(graded());
    QPointer<AnalysisWindow> first = openFromMenu();
    QVERIFY(first);
    // Closing saves the geometry. The QPointer turns null once the window is deleted, before it is
    // opened again.
    first->setGeometry(closedAt);
    QVERIFY(first->close());
    QTRY_VERIFY(!first);
    AnalysisWindow* again = openFromMenu();
    QVERIFY(again);
    if (same) {
        QCOMPARE(again->geometry(), closedAt);
        return;
    }
    const QRect available = screenfit::availableArea(again);
    QVERIFY(available.contains(again->frameGeometry()));
    // The remembered size is kept when it fits across the screen; only the place changes.
    if (closedAt.width() < available.width())
        QCOMPARE(again->size(), closedAt.size());
}

void TestWindowAnalysis::closedByEscape() {
    QPointer<AnalysisWindow> window = analyse(graded());
    QVERIFY(window);
    // Clicking a term gives the table focus, so Escape is sent from where the user would be.
    clickTerm(window, 0);
    // From the table the term was clicked in.
    QTest::keyClick(window->findChild<QTableWidget*>(QStringLiteral("termTable")), Qt::Key_Escape);
    // The QPointer turns null only when Escape led to the window being deleted.
    QTRY_VERIFY(!window);
}

QTEST_MAIN(TestWindowAnalysis)
#include "tst_window_analysis.moc"
