/*
 * Runs whole collections through the main window against a WindowMarket and checks the result
 * list, buyer names, summary labels, status line and message boxes. initTestCase starts the market
 * once, and init builds a box recorder, a fresh window and its controls for each test. cleanup
 * fails the test if a recorded box went unanswered or a prepared answer was left unused, then
 * destroys the window before the recorder. harvest hands a rating page and an item title to
 * market.collectText, which collects them through the window, and labels and rowTexts read the
 * summary and one result column back for comparison.
 */
#include "MainWindowControls.h"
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
class TestMainWindowHarvest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nullMarkerEndsRunWithMessage_data();
    void nullMarkerEndsRunWithMessage();
    void pageNotUnderstood();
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
    // Returns the seven summary labels in the same order as kResetLabels, so both can be compared
    // as one list.
    QStringList labels() const;
    QStringList rowTexts(int column) const;

    WindowMarket market;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestMainWindowHarvest::initTestCase() {
    QVERIFY(market.start());
}

void TestMainWindowHarvest::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    // The update check is not what these tests look at.
}

void TestMainWindowHarvest::cleanup() {
    // The unanswered texts are joined into the failure message so that it names the boxes
    // involved.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    QVERIFY(boxes->answers.isEmpty());
    w.reset();
    boxes.reset();
}

void TestMainWindowHarvest::harvest(const QString& page, const QString& title) {
    QVERIFY(market.collectText(*w, page, title));
}

QStringList TestMainWindowHarvest::labels() const {
    return {ui->itemLabel->text(),      ui->rangeLabel->text(),        ui->usersLabel->text(),
            ui->goodCountLabel->text(), ui->neutralCountLabel->text(), ui->badCountLabel->text(),
            ui->adviceLabel->text()};
}

QStringList TestMainWindowHarvest::rowTexts(int column) const {
    QStringList out;
    // index() counts rows from 0, so row i sits at i - 1.
    for (int i = 1; i <= ui->resultList->count(); ++i)
        out << ui->resultList->index(i - 1, column).data().toString();
    return out;
}

// The summary labels after any reset: every value shows NONE, and the advice line shows its
// placeholder.
static const QStringList kResetLabels = {"商品名称:NONE",
                                         "采集范围:NONE",
                                         "淘宝用户:NONE",
                                         "好评数:NONE",
                                         "中评数:NONE",
                                         "差评数:NONE",
                                         "购买建议:商品信息全部采集后才可会显示此项"};

void TestMainWindowHarvest::startState() {
    QCOMPARE(labels(), kResetLabels);
    // A new window starts in its update-check state, with page 1 and anonymous dropping ticked.
    QCOMPARE(w->statusText(), "检测更新中..");
    QCOMPARE(ui->pageBox->text(), "1");
    QVERIFY(ui->dropAnonymousBox->isChecked());
    QVERIFY(!ui->run->isRunning());
    QCOMPARE(w->windowTitle(), "Vantor V2免费版");
    // The button is found by its object name, so renaming it in the window breaks this check.
    QVERIFY(w->findChild<QPushButton*>("Command1"));
}

void TestMainWindowHarvest::nullMarkerEndsRunWithMessage_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("null marker") << emptyRatingPage();
    // An empty list on the one page asked for says the same.
    QTest::newRow("empty taobao list")
        << QStringLiteral("jsonp1({\"currentPageNum\":1,\"maxPage\":1,\"comments\":[]})");
    QTest::newRow("empty tmall list") << tmallJsonPage({});
}

void TestMainWindowHarvest::nullMarkerEndsRunWithMessage() {
    QFETCH(QString, page);
    // The box comes first: the window unlocks and resets only once it is closed.
    bool lockedAtTheBox = false;
    QString statusAtTheBox;
    // onBox runs while each box is raised, which captures the window's state before the box is
    // closed.
    boxes->onBox = [&](const MessageBox::Record&) {
        lockedAtTheBox = !ui->collectButton->isEnabled() && !ui->linkBox->isEnabled();
        statusAtTheBox = w->statusText();
    };
    // A title is passed so that the later reset can be seen clearing the item label.
    harvest(page, QStringLiteral("旧标题"));
    QVERIFY(lockedAtTheBox);
    QVERIFY(statusAtTheBox != u"采集完毕..");

    QCOMPARE(boxes->boxes.size(), 1);
    const MessageBox::Record box = boxes->boxes.first();
    QCOMPARE(box.text, "没有找到购买信息!");
    QCOMPARE(box.title, "Mavro系列软件");
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(ui->resultList->count(), 0);
    QCOMPARE(labels(), kResetLabels);
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());
    // The run is over, and the status line says so.
    QCOMPARE(w->statusText(), "采集完毕..");
}

void TestMainWindowHarvest::pageNotUnderstood() {
    // A page with records first, so that the reset shows.
    harvest(ratingPage({{"c", "n", "1", "1"}}));
    // A page without any rating data gives a warning box and a status of its own, and the earlier
    // row and labels are reset.
    harvest(QStringLiteral("<html><body>系统繁忙</body></html>"));
    QCOMPARE(boxes->texts(), QStringList{"无法识别评价页面,请检查链接或稍后再试!"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(w->statusText(), "页面无法识别..");
    QCOMPARE(ui->resultList->count(), 0);
    QCOMPARE(labels(), kResetLabels);
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());
}

void TestMainWindowHarvest::threeRecords() {
    // Spaces around the page number are tolerated, so the range label reads page 7.
    ui->pageBox->setText(QStringLiteral(" 7 "));
    harvest(ratingPage({{"first", "甲", "1", "10"},
                        {"second, with comma", "乙", "-1", "20"},
                        {"third", "丙", "1", "30"}}));
    // The page lists first, second and third, and the list shows them reversed, so the last record
    // on the page becomes row 1.
    QCOMPARE(rowTexts(0), QStringList({"1", "2", "3"}));
    QCOMPARE(rowTexts(2), QStringList({"third", "second, with comma", "first"}));
    // A rating of 1 maps to the good label and -1 to the bad one.
    QCOMPARE(rowTexts(1), QStringList({"好评", "差评", "好评"}));
    // The buyer names keep page order, each preceded by CRLF, unlike the reversed rows.
    QCOMPARE(ui->buyerNames(), "\r\n甲\r\n乙\r\n丙");
    // The page the run read, as the request and the rows have it.
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第7页");
    QCOMPARE(ui->usersLabel->text(), "淘宝用户:3个");
    QCOMPARE(ui->goodCountLabel->text(), "好评数:2个");
    QCOMPARE(ui->badCountLabel->text(), "差评数:1个");
}

void TestMainWindowHarvest::anonymousRowsDropped_data() {
    QTest::addColumn<bool>("dropAnonymous");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("users");
    QTest::newRow("Check4 ticked") << true << QStringList{"1", "3", "5"} << "淘宝用户:3个";
    QTest::newRow("Check4 cleared")
        << false << QStringList{"1", "2", "3", "4", "5"} << "淘宝用户:5个";
}

void TestMainWindowHarvest::anonymousRowsDropped() {
    QFETCH(bool, dropAnonymous);
    ui->dropAnonymousBox->setChecked(dropAnonymous);
    // Page order e, d, c, b, a: rows "2" and "4" are anonymous.
    harvest(ratingPage({{"5", "e", "1", "1"},
                        {"4", "d**", "0", "1", true},
                        {"3", "c", "-1", "1"},
                        {"2", "b*x", "1", "1", true},
                        {"1", "a", "1", "1"}}));
    // With dropping on, the anonymous rows 2 and 4 disappear but the others keep the numbers 1, 3
    // and 5. The counts still cover all five records (good e, b, a; neutral d; bad c), and so do
    // the five buyer names.
    QTEST(rowTexts(0), "numbers");
    QTEST(ui->usersLabel->text(), "users");
    QCOMPARE(ui->goodCountLabel->text(), "好评数:3个");
    QCOMPARE(ui->neutralCountLabel->text(), "中评数:1个");
    QCOMPARE(ui->badCountLabel->text(), "差评数:1个");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 5);
}

void TestMainWindowHarvest::countersDoNotSaturate() {
    // 33000 is above 32767, the largest signed 16-bit value, so a counter of that width could not
    // reach it.
    const int records = 33000;
    QString page;
    for (int i = 0; i < records; ++i)
        page += QStringLiteral("{\"displayUserNick\":\"u%1\",\"rateResult\":-1,\"z\":0},").arg(i);
    harvest(page);
    QCOMPARE(ui->resultList->count(), records);
    QCOMPARE(ui->badCountLabel->text(), "差评数:33000个");
    // rating(records) is the last row, which holds the first record, u0, because rows run in
    // reverse page order.
    QCOMPARE(ui->resultList->rating(records).nickname, "u0");
}

void TestMainWindowHarvest::quietResetKeepsTitleAndStatus() {
    harvest(ratingPage({{"c", "n", "1", "1"}}), QStringLiteral("标题"));
    QCOMPARE(ui->itemLabel->text(), "商品名称:标题");

    // The next run starts with a quiet reset; its item page has no title of its own.
    const QString untitled = market.itemWith(ratingPage({{"d", "m", "0", "1"}}), QString());
    ui->linkBox->setText(untitled);
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    // Right after the click the quiet reset has already run: no box appears, the list and labels
    // are cleared, the link stays and the status shows collecting.
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(ui->resultList->count(), 0);
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(ui->buyerNames(), QString());
    QCOMPARE(w->statusText(), "淘宝商品信息采集中..");
    QCOMPARE(ui->linkBox->text(), untitled);

    QTRY_COMPARE(w->statusText(), "采集完毕..");
    // Once the run is done, the item label shows the previous run's title again, because the new
    // page supplies none.
    QCOMPARE(ui->itemLabel->text(), "商品名称:标题");
    QCOMPARE(ui->buyerNames(), "\r\nm");
}

void TestMainWindowHarvest::fullResetReportsDone() {
    ui->pageBox->setText(QStringLiteral("3"));
    harvest(ratingPage({{"c", "n", "0", "1"}}));
    QCOMPARE(ui->neutralCountLabel->text(), "中评数:1个");

    // The reset button performs the full reset: one information box, an empty link, the page back
    // to 1 and a status of its own.
    QTest::mouseClick(ui->resetButton, Qt::LeftButton);
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].text, "初始化完毕!");
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(ui->resultList->count(), 0);
    QCOMPARE(ui->linkBox->text(), QString());
    QCOMPARE(ui->pageBox->text(), "1");
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(w->statusText(), "初始化完毕..");
    QCOMPARE(ui->buyerNames(), QString());
}

QTEST_MAIN(TestMainWindowHarvest)
#include "tst_window_harvest.moc"
