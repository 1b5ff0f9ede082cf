/*
 * Checks how the main window shows each way a single-page collection run ends: a finished run, a
 * link refused before any request, a failed item or rating page, a refusal, no ratings, and runs
 * cut short by reset, closing or restart. Faulty items are added to the local marketplace once in
 * initTestCase, under a fetch time limit of one second. Each test gets a fresh window, control
 * finder and box recorder from init, and cleanup fails the test on any unanswered box and releases
 * held pages. Runs start by clicking the collect button or through WindowMarket::collect, and the
 * marketplace's request log shows whether pages were asked for.
 */
#include "MainWindowControls.h"
#include "WindowMarket.h"
#include "net/Fetch.h"
#include "shell/Launcher.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tools/SamplePages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using Fault = SampleItem::Fault;

// A collection run in the main window: what the user sees of each way a run goes.
class TestMainWindowRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void finishedRunFillsWindow();
    void refusedLinkKeepsWindow();
    void stops_data();
    void stops();
    void inputLockedWhileRunning();
    void resetCancelsRun();
    void closingCancelsRun_data();
    void closingCancelsRun();

private:
    QStringList labels() const;
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    WindowMarket market;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
    Launcher::Recorder launches;
};

// The labels after a run ends in failure or a reset; stops, resetCancelsRun and closingCancelsRun
// compare against them.
static const QStringList kResetLabels = {"商品名称:NONE", "采集范围:NONE", "淘宝用户:NONE",
                                         "好评数:NONE",   "中评数:NONE",   "差评数:NONE"};

// Only the item and rating faults are chosen; the other fields keep their defaults.
static SampleItem faulty(const QString& id, Fault item, Fault rating) {
    SampleItem out;
    out.id = id;
    out.sellerId = QStringLiteral("77");
    out.title = QStringLiteral("故障商品");
    out.itemFault = item;
    out.ratingFault = rating;
    return out;
}

void TestMainWindowRun::initTestCase() {
    QVERIFY(market.start());
    market.market.addItem(faulty("610000000001", Fault::NeverAnswer, Fault::None));
    market.market.addItem(faulty("610000000004", Fault::None, Fault::Empty));
    market.market.addItem(faulty("610000000006", Fault::None, Fault::Refusal));
    // The rating page is held until releaseHeld, which keeps a run in progress for the input,
    // reset and closing tests.
    market.market.addItem(faulty("610000000009", Fault::None, Fault::Hold));
    // The item page of 610000000001 never answers, so this limit makes its fetch fail after a
    // second and stops sees that failure without a long wait.
    market.fetcher->setTimeLimit(1s);
}

void TestMainWindowRun::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    // As after an update check that found this version current.
    ui->collectButton->setEnabled(true);
    ui->linkBox->setEnabled(true);
    // Cleared so each test counts only its own requests.
    market.market.requests.clear();
}

void TestMainWindowRun::cleanup() {
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    w.reset();
    boxes.reset();
    market.market.releaseHeld();
}

QStringList TestMainWindowRun::labels() const {
    return {ui->itemLabel->text(),      ui->rangeLabel->text(),        ui->usersLabel->text(),
            ui->goodCountLabel->text(), ui->neutralCountLabel->text(), ui->badCountLabel->text()};
}

void TestMainWindowRun::finishedRunFillsWindow() {
    // A single page, page 2, giving 20 buyer names.
    ui->pageBox->setText(QStringLiteral("2"));
    QVERIFY(WindowMarket::collect(
        *w, QStringLiteral("http://%1/item.htm?id=520000000001").arg(market.host)));
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 20);
    const auto count = [](QLabel* label) {
        // Parses the number after the colon, dropping the label's last character.
        return label->text().section(u':', 1).chopped(1).toInt();
    };
    QCOMPARE(count(ui->goodCountLabel) + count(ui->neutralCountLabel) + count(ui->badCountLabel),
             20);
    const int users = ui->resultList->count();
    // Some buyers are not listed, so the users label counts fewer than the 20 ratings.
    QVERIFY(users > 0 && users < 20);
    QCOMPARE(labels().mid(0, 3),
             QStringList({"商品名称:纯棉短袖T恤男夏季宽松圆领半袖体恤", "采集范围:第2页",
                          QStringLiteral("淘宝用户:%1个").arg(users)}));
    QVERIFY(ui->linkBox->isEnabled());
}

void TestMainWindowRun::refusedLinkKeepsWindow() {
    // Preset so the test can see that a refused link leaves the window as it was.
    ui->itemLabel->setText(QStringLiteral("商品名称:上次"));
    ui->linkBox->setText(QStringLiteral("http://www.example.com/item.htm?id=1"));
    click(ui->collectButton);
    QCOMPARE(boxes->texts(), QStringList{"地址输入错误!"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(ui->itemLabel->text(), "商品名称:上次");
    // Still the startup status: no run began.
    QCOMPARE(w->statusText(), "检测更新中..");
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());
    // A brief wait lets any request that was sent reach the marketplace before checking that none
    // did.
    QTest::qWait(20);
    QVERIFY(market.market.requests.isEmpty());
}

void TestMainWindowRun::stops_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<MessageBox::Icon>("icon");
    QTest::addColumn<QString>("status");
    QTest::newRow("item page failed")
        << "610000000001"
        << "商品页面读取失败!" << MessageBox::Icon::Warning << "商品页面读取失败..";
    QTest::newRow("rating page failed")
        << "610000000004"
        << "评价页面读取失败!" << MessageBox::Icon::Warning << "评价页面读取失败..";
    QTest::newRow("refusal") << "610000000006"
                             << "淘宝拒绝了访问,请稍后再试!" << MessageBox::Icon::Warning
                             << "访问被拒绝..";
    // No ratings is no failure: an information icon and the finished status, though the labels
    // still reset.
    QTest::newRow("no ratings") << "520000000004"
                                << "没有找到购买信息!" << MessageBox::Icon::Information
                                << "采集完毕..";
}

void TestMainWindowRun::stops() {
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(MessageBox::Icon, icon);
    QFETCH(QString, status);
    QVERIFY(
        WindowMarket::collect(*w, QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, id)));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes[0].icon, icon);
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(w->statusText(), status);
    // Every way of stopping resets the labels and empties the list.
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(ui->resultList->count(), 0);
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());
}

void TestMainWindowRun::inputLockedWhileRunning() {
    // Other controls answer at once while a page is on its way.
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=610000000009").arg(market.host));
    click(ui->collectButton);
    QCOMPARE(w->statusText(), "淘宝商品信息采集中..");
    QVERIFY(!ui->collectButton->isEnabled());
    QVERIFY(!ui->linkBox->isEnabled());
    // Two requests: the item page answered and the rating page held, so the run is mid-request.
    QTRY_COMPARE(market.market.requests.size(), 2);
    boxes->answers << MessageBox::Answer::No;
    // Clearing asks even while a run goes on; answering No leaves the run going.
    click(ui->clearButton);
    QCOMPARE(boxes->texts(), QStringList{"确定要清空列表吗?"});
    QVERIFY(ui->run->isRunning());

    market.market.releaseHeld();
    QTRY_COMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 20);
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());
}

void TestMainWindowRun::resetCancelsRun() {
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=610000000009").arg(market.host));
    click(ui->collectButton);
    QTRY_COMPARE(market.market.requests.size(), 2);
    // Reset ends the run at once, without waiting for the held page.
    click(ui->resetButton);
    QCOMPARE(boxes->texts(), QStringList{"初始化完毕!"});
    QCOMPARE(w->statusText(), "初始化完毕..");
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());

    // The held page arrives, and nothing of the cancelled run reaches the window.
    market.market.releaseHeld();
    // Time for the released page's reply to arrive and be ignored.
    QTest::qWait(200);
    QCOMPARE(boxes->texts(), QStringList{"初始化完毕!"});
    QCOMPARE(w->statusText(), "初始化完毕..");
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(ui->resultList->count(), 0);
}

void TestMainWindowRun::closingCancelsRun_data() {
    QTest::addColumn<bool>("restart");
    QTest::addColumn<MessageBox::Answer>("answer");
    // Closing answered Yes or No, and a restart answered Yes.
    QTest::newRow("closed, yes") << false << MessageBox::Answer::Yes;
    QTest::newRow("closed, no") << false << MessageBox::Answer::No;
    QTest::newRow("restarted") << true << MessageBox::Answer::Yes;
}

void TestMainWindowRun::closingCancelsRun() {
    QFETCH(bool, restart);
    QFETCH(MessageBox::Answer, answer);
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=610000000009").arg(market.host));
    click(ui->collectButton);
    QTRY_COMPARE(market.market.requests.size(), 2);
    boxes->answers << answer;
    if (restart)
        ui->restartAction->trigger();
    else
        w->close();
    // Either answer, or a restart, ends the run at once and unlocks the collect button; the window
    // object stays for the checks below.
    QVERIFY(!ui->run->isRunning());
    QVERIFY(ui->collectButton->isEnabled());
    // What the application's end does to fetches still under way.
    market.fetcher->abortAll();
    market.market.releaseHeld();
    QTest::qWait(200);
    // Only the one box asked on closing or restarting.
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(ui->resultList->count(), 0);
    QCOMPARE(labels(), kResetLabels);
}

QTEST_MAIN(TestMainWindowRun)
#include "tst_window_run.moc"
