/*
 * Drives the main window's collection step with prepared rating-page text instead of the network,
 * and checks the result list, the seven summary labels, the counters and any message boxes. init
 * gives each test a fresh Form1 and a fresh MessageBox::Recorder. harvest passes a page and a
 * title to WindowMarket::collectText, and labels and rowTexts read the outcome back. cleanup fails
 * a test that left a box unanswered or an answer unused.
 */
#include "WindowMarket.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tools/SamplePages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

// Harvesting, the summary and the resets, driven through the main window.
class TestForm1Harvest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nullMarkerEndsRunWithMessage();
    void pageWithoutRecords();
    void threeRecords();
    void anonymousRowsDropped_data();
    void anonymousRowsDropped();
    void countersDoNotSaturate();
    void quietResetKeepsTitleAndStatus();
    void fullResetReportsDone();
    void startState();

private:
    // Collects a rating page through the window.
    void harvest(const QString& page, const QString& title = QStringLiteral("商品"));
    // Returns the seven label texts in kResetLabels order, so a whole summary compares in one
    // QCOMPARE.
    QStringList labels() const;
    // One text per result row, top to bottom, for the given sub-item column.
    QStringList rowTexts(int column) const;

    // Started once in initTestCase and shared by every test; only collectText is used from it.
    WindowMarket market;
    // Recreated for each test by init and destroyed by cleanup, together with the recorder below.
    std::unique_ptr<Form1> w;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestForm1Harvest::initTestCase() {
    // A failure in initTestCase stops QtTest from running any test function.
    QVERIFY(market.start());
}

void TestForm1Harvest::init() {
    // The recorder is created before the window, so it is already in place while the window is
    // built.
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<Form1>();
    // The update check is not what these tests look at.
    w->Timer5->stop();
}

void TestForm1Harvest::cleanup() {
    // The failure message lists the unanswered box texts joined by '|'.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    QVERIFY(boxes->answers.isEmpty());
    // The window goes first, so the recorder outlives anything the window does while being
    // destroyed.
    w.reset();
    boxes.reset();
}

void TestForm1Harvest::harvest(const QString& page, const QString& title) {
    // A failing QVERIFY here returns from this helper only; the calling test goes on with its
    // checks, but QtTest has already marked it failed.
    QVERIFY(market.collectText(*w, page, title));
}

QStringList TestForm1Harvest::labels() const {
    return {w->sp->text(),  w->xxfw->text(), w->yh->text(), w->hp2->text(),
            w->zp2->text(), w->cp2->text(),  w->jy->text()};
}

QStringList TestForm1Harvest::rowTexts(int column) const {
    QStringList out;
    // Rows are indexed from 1 through Count(), not from 0.
    for (int i = 1; i <= w->resultList->Count(); ++i)
        out << w->resultList->item(i).SubItems(column);
    return out;
}

// Label texts of a reset window in labels() order; the last one is not changed by a harvest
// either, as pageWithoutRecords shows.
static const QStringList kResetLabels = {"商品名称:NONE",
                                         "采集范围:NONE",
                                         "淘宝用户:NONE",
                                         "好评数:NONE",
                                         "中评数:NONE",
                                         "差评数:NONE",
                                         "购买建议:商品信息全部采集后才可会显示此项"};

// Stopping Timer5 in init leaves the start-up status text in place; Text6 starts at "1" and Check4
// starts ticked.
void TestForm1Harvest::startState() {
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(w->statusText(), "检测更新中..");
    QCOMPARE(w->Text6->text(), "1");
    QVERIFY(w->Check4->isChecked());
    QVERIFY(!w->run->isRunning());
    QCOMPARE(w->windowTitle(), "Vantor V2免费版");
    QVERIFY(w->findChild<QPushButton*>("Command1"));
}

void TestForm1Harvest::nullMarkerEndsRunWithMessage() {
    // The empty rating page ends the run with one information box, and the given title is never
    // shown: the labels stay as reset.
    harvest(emptyRatingPage(), QStringLiteral("旧标题"));

    QCOMPARE(boxes->boxes.size(), 1);
    const MessageBox::Record box = boxes->boxes.first();
    QCOMPARE(box.text, "没有找到购买信息!");
    QCOMPARE(box.title, "Mavro系列软件");
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(w->resultList->Count(), 0);
    QCOMPARE(labels(), kResetLabels);
    QVERIFY(w->Command1->isEnabled());
    QVERIFY(w->Text1->isEnabled());
    // The status does not reach the finished text here, unlike pageWithoutRecords, and the run's
    // stored rating page ends up empty.
    QCOMPARE(w->statusText(), "淘宝商品信息采集中..");
    QCOMPARE(w->run->ratingPage(), QString());
}

void TestForm1Harvest::pageWithoutRecords() {
    // A rate list that is present but empty is no error: no box, zero counts and the finished
    // status.
    harvest(QStringLiteral("{\"rateListInfo\":{\"rateList\":[]}}"), QStringLiteral("某商品"));
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(w->resultList->Count(), 0);
    QCOMPARE(labels(), QStringList({"商品名称:某商品", "采集范围:第1页", "淘宝用户:0个",
                                    "好评数:0个", "中评数:0个", "差评数:0个",
                                    "购买建议:商品信息全部采集后才可会显示此项"}));
    QCOMPARE(w->statusText(), "采集完毕..");
    QVERIFY(w->Command1->isEnabled());
    QVERIFY(w->Text1->isEnabled());
}

void TestForm1Harvest::threeRecords() {
    // The blanks around 7 are not trimmed; they reappear in the range label as "第 7 页".
    w->Text6->setText(QStringLiteral(" 7 "));
    harvest(ratingPage({{"first", "甲", "1", "10"},
                        {"second, with comma", "乙", "-1", "20"},
                        {"third", "丙", "1", "30"}}));
    // Rows come out in reverse page order (third, second, first) but are numbered 1, 2, 3 from the
    // top, while BuyerNames keeps page order with "\r\n" before each name.
    QCOMPARE(rowTexts(0), QStringList({"1", "2", "3"}));
    QCOMPARE(rowTexts(2), QStringList({"third", "second, with comma", "first"}));
    QCOMPARE(rowTexts(1), QStringList({"好评", "差评", "好评"}));
    QCOMPARE(w->BuyerNames, "\r\n甲\r\n乙\r\n丙");
    QCOMPARE(w->xxfw->text(), "采集范围:第 7 页");
    QCOMPARE(w->yh->text(), "淘宝用户:3个");
    QCOMPARE(w->hp2->text(), "好评数:2个");
    QCOMPARE(w->cp2->text(), "差评数:1个");
}

void TestForm1Harvest::anonymousRowsDropped_data() {
    QTest::addColumn<bool>("dropAnonymous");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("users");
    QTest::newRow("Check4 ticked") << true << QStringList{"1", "3", "5"} << "淘宝用户:3个";
    QTest::newRow("Check4 cleared")
        << false << QStringList{"1", "2", "3", "4", "5"} << "淘宝用户:5个";
}

void TestForm1Harvest::anonymousRowsDropped() {
    QFETCH(bool, dropAnonymous);
    // Check4 decides whether the two anonymous rows are shown.
    w->Check4->setChecked(dropAnonymous);
    // Page order e, d, c, b, a: rows "2" and "4" are anonymous.
    harvest(ratingPage({{"5", "e", "1", "1"},
                        {"4", "d**", "0", "1", true},
                        {"3", "c", "-1", "1"},
                        {"2", "b*x", "1", "1", true},
                        {"1", "a", "1", "1"}}));
    // Dropped rows keep their numbers: ticked gives 1, 3, 5; cleared gives 1 to 5.
    QTEST(rowTexts(0), "numbers");
    QTEST(w->yh->text(), "users");
    // Counts and BuyerNames cover all five records either way: results 1, 0, -1, 1, 1 give 3 good,
    // 1 neutral, 1 bad, the anonymous b among the good.
    QCOMPARE(w->hp2->text(), "好评数:3个");
    QCOMPARE(w->zp2->text(), "中评数:1个");
    QCOMPARE(w->cp2->text(), "差评数:1个");
    QCOMPARE(w->BuyerNames.count(u"\r\n"), 5);
}

void TestForm1Harvest::countersDoNotSaturate() {
    // 33000 is above 32767, the largest signed 16-bit value, so each count must pass that range.
    const int records = 33000;
    QString page;
    // Each record ends with a comma and has no enclosing list; rateResult -1 makes every one a bad
    // rating.
    for (int i = 0; i < records; ++i)
        page += QStringLiteral("{\"displayUserNick\":\"u%1\",\"rateResult\":-1,\"z\":0},").arg(i);
    harvest(page);
    QCOMPARE(w->BadCount, records);
    QCOMPARE(w->resultList->Count(), records);
    QCOMPARE(w->cp2->text(), "差评数:33000个");
    // The last row holds the first record, u0, matching the reversed order in threeRecords.
    QCOMPARE(w->resultList->item(records).SubItems(3), "u0");
}

void TestForm1Harvest::quietResetKeepsTitleAndStatus() {
    harvest(ratingPage({{"c", "n", "1", "1"}}), QStringLiteral("标题"));
    const QString link = w->Text1->text();
    QVERIFY(!w->ItemId.isEmpty());
    const QString titlePiece = w->TitlePiece;
    QVERIFY(titlePiece.startsWith(u"标题-淘宝网</title>"));

    // csh clears rows, labels, names, counters and ItemId without a box, but keeps TitlePiece,
    // ItemTitle, the link in Text1 and the finished status.
    w->csh();
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(w->resultList->Count(), 0);
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(w->BuyerNames, QString());
    QCOMPARE(w->GoodCount, 0);
    QCOMPARE(w->ItemId, QString());
    QCOMPARE(w->TitlePiece, titlePiece);
    QCOMPARE(w->ItemTitle, "标题");
    QCOMPARE(w->Text1->text(), link);
}

void TestForm1Harvest::fullResetReportsDone() {
    w->Text6->setText(QStringLiteral("3"));
    harvest(ratingPage({{"c", "n", "0", "1"}}));
    QCOMPARE(w->NeutralCount, 1);

    // Command2 resets more than csh: it also clears Text1, puts Text6 back to "1", sets its own
    // status and reports with one information box.
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].text, "初始化完毕!");
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(w->resultList->Count(), 0);
    QCOMPARE(w->Text1->text(), QString());
    QCOMPARE(w->Text6->text(), "1");
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(w->statusText(), "初始化完毕..");
    QCOMPARE(w->NeutralCount, 0);
}

QTEST_MAIN(TestForm1Harvest)
#include "tst_form1_harvest.moc"
