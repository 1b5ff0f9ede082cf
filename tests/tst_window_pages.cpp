/*
 * Drives the main window through collection runs over many pages, served by a local test
 * marketplace, and checks what the user sees: status texts, the page box, the range and count
 * labels, the advice label and the message boxes raised. The marketplace and its base item are set
 * up once in initTestCase. Each test gets a fresh window, its control finder and a box recorder
 * from init. Cleanup fails the test if any box went unanswered and releases pages the marketplace
 * still holds. Each SampleItem sets the page count and page form, which pages are held, refused or
 * failing, and how the end of the list shows. Runs start through the command button named
 * CommandAll and are awaited with QTRY_COMPARE on the status text.
 */
#include "MainWindowControls.h"
#include "ModalHelper.h"
#include "WindowMarket.h"
#include "collect/Summary.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/Pacing.h"
#include "shell/ProgressText.h"

#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>

// Lets SampleItem be a column in pageBoxAtTheEnd_data and be read back with QFETCH.
Q_DECLARE_METATYPE(SampleItem)

// A run over every page of an item in the main window.
class TestWindowPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressText_data();
    void progressText();
    void initTestCase();
    void init();
    void cleanup();
    void buttonFollowsTheInput();
    void wholeItemGivesAdvice();
    void stopKeepsRowsAndResumes();
    void refusalKeepsRowsAndResumes();
    void pageBoxAtTheEnd_data();
    void pageBoxAtTheEnd();
    void startPastTheLastPage();
    void unclassifiedItemAdvice();
    void retryCountsDown();
    void anotherStartResets();
    void resumeBelongsToItsItem();
    void closingAsksWhileTheRunGoesOn_data();
    void closingAsksWhileTheRunGoesOn();
    void pacingDialog();

private:
    // The item address on the local marketplace host, with the id as the query value; every run in
    // these tests starts from such a link.
    QString link(const QString& id) const {
        return QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, id);
    }
    void clickAll() { QTest::mouseClick(all(), Qt::LeftButton); }
    // What a run over the pages says once it read the item to its end.
    QString collectedStatus() const {
        // The count comes from the result list's collection, not its rows, so it includes ratings
        // the list leaves out, such as the anonymous ones counted in wholeItemGivesAdvice.
        return QStringLiteral("采集完成,共%1条评价").arg(ui->resultList->collection().records());
    }
    // Looked up by object name on each call, because init builds a new window for every test.
    QPushButton* all() const { return ui->find<QPushButton>("CommandAll"); }
    QStringList numbers() const;

    // Started once in initTestCase and shared by every test, so items added by one test stay for
    // the tests after it.
    WindowMarket market;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    // Records each box and answers it from its queued answers; a box with no queued answer ends up
    // in unanswered, which cleanup fails on.
    std::unique_ptr<MessageBox::Recorder> boxes;
};

// Ten ratings a page in the first JSON form, so a fully collected item of n pages yields 10·n
// buyer names: 3 pages give the 30 checked in wholeItemGivesAdvice.
static SampleItem pagedItem(const QString& id, int pages) {
    SampleItem item;
    item.id = id;
    item.sellerId = QStringLiteral("99");
    item.title = QStringLiteral("分页商品");
    item.pages = pages;
    item.ratingsPerPage = 10;
    item.form = SampleItem::Form::TaobaoJson;
    return item;
}

void TestWindowPages::initTestCase() {
    // Test mode, the organization name and the application name give these settings a place of
    // their own, and clearing it lets pacingDialog find the default pacing.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_window_pages"));
    QSettings().clear();
    QVERIFY(market.start());
    // The three-page item shared by wholeItemGivesAdvice, anotherStartResets and
    // progressText-style status checks.
    market.market.addItem(pagedItem(QStringLiteral("720000000001"), 3));
}

void TestWindowPages::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    // Pauses of 1 to 6 ms, retries of 10 and 30 ms.
    ui->run->setWaitScale(0.001);
    // The window keeps these locked until its update check ends, as buttonFollowsTheInput shows;
    // enabling them by hand lets tests start runs at once.
    ui->collectButton->setEnabled(true);
    ui->linkBox->setEnabled(true);
    all()->setEnabled(true);
}

void TestWindowPages::cleanup() {
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    // The window goes first while the recorder still exists; releasing held pages last lets
    // requests from a stopped or cancelled run finish before the next test.
    w.reset();
    boxes.reset();
    market.market.releaseHeld();
}

QStringList TestWindowPages::numbers() const {
    QStringList out;
    // Rows are numbered from 1, and each entry is the number the list shows for that row, not its
    // position.
    for (int i = 1; i <= ui->resultList->count(); ++i)
        out << QString::number(ui->resultList->number(i));
    return out;
}

void TestWindowPages::buttonFollowsTheInput() {
    // Built here and not taken from init, so its controls are as the window leaves them before its
    // update check.
    MainWindow fresh(*market.fetcher);
    MainWindowControls controls(fresh);
    auto* button = controls.find<QPushButton>("CommandAll");
    QCOMPARE(button->text(), "连续采集");
    // Locked with the collect button until the update check ends.
    QVERIFY(!button->isEnabled());
    QVERIFY(!controls.collectButton->isEnabled());
    // Same parent and same y: the new button sits on the collect button's row.
    QCOMPARE(button->parentWidget(), controls.collectButton->parentWidget());
    QCOMPARE(button->y(), controls.collectButton->y());
}

void TestWindowPages::progressText_data() {
    // The columns fill a CollectionRun::Progress; progressText derives ratings as ten per page
    // already read, so page 3 means 20 ratings.
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("lastPage");
    QTest::addColumn<int>("secondsToNext");
    QTest::addColumn<int>("retry");
    QTest::addColumn<QString>("text");
    QTest::newRow("last page unknown") << 1LL << 0LL << -1 << 0 << "正在采集第1页,已采集0条评价..";
    QTest::newRow("pause, last page unknown")
        << 2LL << 0LL << 4 << 0 << "已采集10条评价,4秒后采集第2页..";
    // 4.5 s a page on average: 17 pages after page 3 take 76.5 s.
    QTest::newRow("reading") << 3LL << 20LL << -1 << 0 << "第3/20页 · 已采集20条 · 约剩2分钟";
    // The pause counts in the time left: 13 pages after page 7 take 58.5 s, and 30 s of pause make
    // 88.5 s, shown as 2 minutes. The rows fit rounding up to whole minutes with at least one: 0 s
    // left on the last page shows 1, and 999 pages (4495.5 s) show 75.
    QTest::newRow("pause counts too")
        << 7LL << 20LL << 30 << 0 << "第7/20页 · 已采集60条 · 约剩2分钟";
    QTest::newRow("the last page")
        << 20LL << 20LL << -1 << 0 << "第20/20页 · 已采集190条 · 约剩1分钟";
    QTest::newRow("a long item") << 1LL << 1000LL << -1 << 0
                                 << "第1/1000页 · 已采集0条 · 约剩75分钟";
    // A page past the last page known falls back to the text used when the last page is unknown.
    QTest::newRow("past the last page said")
        << 5LL << 4LL << -1 << 0 << "正在采集第5页,已采集40条评价..";
    // A retry names the failed page, the wait and the attempt, with no page totals or time left.
    QTest::newRow("retry") << 2LL << 20LL << 3 << 1 << "第2页读取失败,3秒后重试(第1次)..";
}

void TestWindowPages::progressText() {
    QFETCH(qint64, page);
    QFETCH(qint64, lastPage);
    QFETCH(int, secondsToNext);
    QFETCH(int, retry);
    QFETCH(QString, text);
    CollectionRun::Progress progress;
    progress.page = page;
    progress.lastPage = lastPage;
    progress.secondsToNext = secondsToNext;
    progress.retry = retry;
    progress.ratings = (page - 1) * 10;
    // 4.5 is the average seconds per page from which the time left is reckoned.
    QCOMPARE(::progressText(progress, 4.5), text);
}

void TestWindowPages::wholeItemGivesAdvice() {
    // What the status bar shows as the run reports its progress.
    QStringList statuses;
    bool progressBarShown = false;
    // Runs on each progress signal, so statuses lists the status text at every report, in order.
    connect(ui->run, &CollectionRun::progress, this, [&] {
        statuses << w->statusText();
        auto* bar = ui->find<QProgressBar>("S1Progress");
        // Its percentage once the last page is known.
        progressBarShown = progressBarShown ||
                           (!bar->isHidden() && bar->maximum() == 3 && bar->text().endsWith(u'%'));
    });
    ui->linkBox->setText(link(QStringLiteral("720000000001")));
    // While the run goes on the same button reads as stop and stays enabled, and the collect
    // button and link box lock.
    clickAll();
    QCOMPARE(all()->text(), "停止采集");
    QVERIFY(all()->isEnabled());
    QVERIFY(!ui->collectButton->isEnabled());
    QVERIFY(!ui->linkBox->isEnabled());

    QTRY_COMPARE(w->statusText(), collectedStatus());
    QVERIFY(statuses.contains(u"正在采集第1页,已采集0条评价.."));
    // Once page 1 told the last page, the pages of the pages and the time left.
    QVERIFY2(statuses.contains(u"第3/3页 · 已采集20条 · 约剩1分钟"),
             qPrintable(statuses.join(u'|')));
    QVERIFY(statuses.contains(u"第2/3页 · 已采集10条 · 约剩1分钟"));
    QVERIFY(progressBarShown);
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(all()->text(), "连续采集");
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->find<QProgressBar>("S1Progress")->isHidden());
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-3页");
    QCOMPARE(ui->pageBox->text(), "3");
    // One line per rating, each ending in CRLF: 3 pages of 10 give 30.
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 30);
    // Takes the text after the colon and drops its last character before parsing, so a label
    // "X:12Y" gives 12.
    const auto count = [](QLabel* label) {
        return label->text().section(u':', 1).chopped(1).toLongLong();
    };
    const qint64 good = count(ui->goodCountLabel),
                 rated = good + count(ui->neutralCountLabel) + count(ui->badCountLabel);
    QCOMPARE(rated, 30);
    // The users label counts listed buyers, so it matches the rows, which are fewer than the 30
    // ratings.
    QCOMPARE(count(ui->usersLabel), ui->resultList->count());
    // What the list leaves out is said: counted, not listed.
    const int leftOut = 30 - ui->resultList->count();
    QVERIFY(leftOut > 0);
    QCOMPARE(ui->find<QLabel>("S1LeftOut")->text(),
             QStringLiteral("已忽略匿名用户%1条").arg(leftOut));
    QVERIFY(!ui->find<QLabel>("S1LeftOut")->isHidden());
    // The advice must match what buyingAdvice gives for these counts, good ratings against all the
    // rest.
    QCOMPARE(ui->adviceLabel->text(), *buyingAdvice(good, rated - good, 0));
    // Numbered over the whole run from the top, with gaps for anonymous buyers.
    const QStringList listed = numbers();
    for (qsizetype i = 1; i < listed.size(); ++i)
        QVERIFY(listed[i].toInt() > listed[i - 1].toInt());
    // A last number above 20 and at most 30 means the last listed buyer came from page 3, so
    // numbering runs on across pages.
    QVERIFY(listed.last().toInt() <= 30);
    QVERIFY(listed.last().toInt() > 20);
}

void TestWindowPages::stopKeepsRowsAndResumes() {
    // The marketplace holds page 3 back; the user stops while waiting for it.
    SampleItem held = pagedItem(QStringLiteral("720000000003"), 4);
    // Pages 1 and 2 answer; page 3 is held until releaseHeld, so the run sits mid-request on it.
    held.heldFromPage = 3;
    market.market.addItem(held);
    ui->linkBox->setText(link(held.id));
    clickAll();
    // Reading page 3, not pausing before it.
    QTRY_COMPARE(ui->pageBox->text(), "3");
    QCOMPARE(w->statusText(), "第3/4页 · 已采集20条 · 约剩1分钟");
    // Rows taken before stopping, to show the stop keeps them.
    const int rows = ui->resultList->count();
    // A second click on the same button stops the run at once, with no box.
    clickAll();
    QCOMPARE(w->statusText(), "已停止采集..");
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(all()->text(), "连续采集");
    QCOMPARE(ui->pageBox->text(), "3");
    // The range names only pages fully read, while the page box keeps 3 so the next run resumes
    // there.
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-2页");
    QCOMPARE(ui->resultList->count(), rows);
    // No advice: the item was not collected whole.
    QCOMPARE(ui->adviceLabel->text(), "购买建议:商品信息全部采集后才可会显示此项");
    market.market.releaseHeld();

    held.heldFromPage = 0;
    // The same item, added again with no page held, for the resumed run.
    market.market.addItem(held);
    const int before = ui->resultList->count();
    // Resumes at page 3, so with pages 1 and 2 kept the range becomes 1-4 and the names reach 40.
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QVERIFY(ui->resultList->count() > before);
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-4页");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 40);
    QVERIFY(ui->adviceLabel->text().startsWith(u"购买建议:好评率"));
}

void TestWindowPages::refusalKeepsRowsAndResumes() {
    SampleItem refusing = pagedItem(QStringLiteral("720000000004"), 4);
    // Pages 1 and 2 answer and page 3 is refused, which ends the run with a warning box.
    refusing.refusedFromPage = 3;
    market.market.addItem(refusing);
    ui->linkBox->setText(link(refusing.id));
    clickAll();
    QTRY_COMPARE(all()->text(), "连续采集");
    QCOMPARE(boxes->texts(), QStringList{"淘宝拒绝了访问,请稍后再试!"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(w->statusText(), "第3页被拒绝访问..");
    QCOMPARE(ui->pageBox->text(), "3");
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-2页");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 20);

    // The item page fails on the first try to continue: the rows and the resume stay.
    refusing.refusedFromPage = 0;
    // The item page now comes back empty, so the resumed run fails before it reads any rating
    // page.
    refusing.itemFault = SampleItem::Fault::Empty;
    market.market.addItem(refusing);
    clickAll();
    QTRY_COMPARE(all()->text(), "连续采集");
    QCOMPARE(boxes->texts().last(), "商品页面读取失败!");
    QCOMPARE(w->statusText(), "商品页面读取失败..");
    QCOMPARE(ui->pageBox->text(), "3");
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-2页");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 20);

    refusing.itemFault = SampleItem::Fault::None;
    market.market.addItem(refusing);
    // The third run resumes at page 3 once more, since neither failure moved the page box.
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-4页");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 40);
    QVERIFY(ui->adviceLabel->text().startsWith(u"购买建议:好评率"));
}

void TestWindowPages::pageBoxAtTheEnd_data() {
    // Each row shows the end of a three-page item in a different way; every row must finish with
    // the box at 3 and range 1-3.
    QTest::addColumn<SampleItem>("sample");
    QTest::addColumn<QString>("firstPage");
    QTest::newRow("json list names its last page")
        << pagedItem(QStringLiteral("720000000011"), 3) << "1";
    SampleItem emptyEnd = pagedItem(QStringLiteral("720000000012"), 3);
    // The list names four pages while only three hold ratings, so page 4 comes back empty.
    emptyEnd.claimedPages = 4;
    QTest::newRow("json list empty at its named last page") << emptyEnd << "1";
    SampleItem nullEnd = pagedItem(QStringLiteral("720000000013"), 3);
    nullEnd.form = SampleItem::Form::Loose;
    nullEnd.nullMarkerAfterLastPage = true;
    QTest::newRow("null marker past the end") << nullEnd << "1";
    // A copy of nullEnd without the marker, so the end shows only as the last page coming again.
    SampleItem repeating = nullEnd;
    repeating.id = QStringLiteral("720000000014");
    repeating.nullMarkerAfterLastPage = false;
    QTest::newRow("last page repeated") << repeating << "1";
    // Spaces and a leading zero must still read as page 1.
    QTest::newRow("first page written 01")
        << pagedItem(QStringLiteral("720000000015"), 3) << " 01 ";
}

void TestWindowPages::pageBoxAtTheEnd() {
    // However the marketplace shows the end, the box holds the last page collected and the
    // whole item gets its advice.
    QFETCH(SampleItem, sample);
    QFETCH(QString, firstPage);
    market.market.addItem(sample);
    ui->linkBox->setText(link(sample.id));
    ui->pageBox->setText(firstPage);
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(ui->pageBox->text(), "3");
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-3页");
    QVERIFY2(ui->adviceLabel->text().startsWith(u"购买建议:好评率"),
             qPrintable(ui->adviceLabel->text()));
}

void TestWindowPages::startPastTheLastPage() {
    SampleItem nullEnd = pagedItem(QStringLiteral("720000000021"), 3);
    nullEnd.form = SampleItem::Form::Loose;
    nullEnd.nullMarkerAfterLastPage = true;
    market.market.addItem(nullEnd);
    ui->linkBox->setText(link(nullEnd.id));
    // Page 4 of a three-page item whose end is a null marker: the very first page read is past the
    // end, so no rows are added and an information box is raised.
    ui->pageBox->setText(QStringLiteral("4"));
    clickAll();
    QTRY_COMPARE(w->statusText(), "已到最后一页..");
    QCOMPARE(boxes->texts(), QStringList{"已到最后一页,没有更多评价!"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(ui->resultList->count(), 0);
    QCOMPARE(all()->text(), "连续采集");
}

void TestWindowPages::unclassifiedItemAdvice() {
    // Ratings without a class give no rate, but the item was collected whole.
    SampleItem tmall = pagedItem(QStringLiteral("720000000022"), 2);
    tmall.form = SampleItem::Form::TmallJson;
    market.market.addItem(tmall);
    ui->linkBox->setText(link(tmall.id));
    clickAll();
    // Both pages arrive and the run completes normally; only the advice differs.
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QCOMPARE(ui->adviceLabel->text(), "购买建议:该商品评价未区分好中差评");
}

void TestWindowPages::retryCountsDown() {
    SampleItem failing = pagedItem(QStringLiteral("720000000023"), 3);
    // Page 2 fails twice and then answers, so the run retries twice and goes on to page 3.
    failing.failingPage = 2;
    failing.failures = 2;
    market.market.addItem(failing);
    QStringList statuses;
    connect(ui->run, &CollectionRun::progress, this, [&] { statuses << w->statusText(); });
    ui->linkBox->setText(link(failing.id));
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    // Waits of 10 and 30 ms here: each shows as its second to come.
    QVERIFY2(statuses.contains(u"第2页读取失败,1秒后重试(第1次).."),
             qPrintable(statuses.join(u'|')));
    QVERIFY(statuses.contains(u"第2页读取失败,1秒后重试(第2次).."));
    // The retried page counts as read, so the range still covers all three pages.
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-3页");
}

void TestWindowPages::anotherStartResets() {
    ui->linkBox->setText(link(QStringLiteral("720000000001")));
    // Starting at page 2 of 3, so the item is not collected from its first page.
    ui->pageBox->setText(QStringLiteral("2"));
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第2-3页");
    // Not collected from page 1: no advice.
    QCOMPARE(ui->adviceLabel->text(), "购买建议:商品信息全部采集后才可会显示此项");
    // A single page afterwards starts over.
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    QTRY_COMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第3页");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 10);
}

void TestWindowPages::resumeBelongsToItsItem() {
    const QString first = QStringLiteral("720000000011"), second = QStringLiteral("720000000012");
    // Two items of 3 and 2 pages, so the first item's last page lies past the second's end.
    market.market.addItem(pagedItem(first, 3));
    market.market.addItem(pagedItem(second, 2));
    ui->linkBox->setText(link(first));
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QCOMPARE(ui->pageBox->text(), "3");

    // The first item's last page is no page of the second: its run starts from page 1.
    ui->linkBox->setText(link(second));
    clickAll();
    // The page box resets to 1 on the click, before any page is read, because its page belonged to
    // the other item.
    QCOMPARE(ui->pageBox->text(), "1");
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-2页");
    QVERIFY(ui->adviceLabel->text().startsWith(u"购买建议:好评率"));
    QCOMPARE(ui->pageBox->text(), "2");

    // A page typed after the link changed is the user's.
    ui->linkBox->setText(link(first));
    // The box already reads 2, left by the second item's run; typing it as a user does makes it
    // the user's page, so the run starts at 2 instead of resetting to 1.
    ui->pageBox->setFocus();
    ui->pageBox->selectAll();
    QTest::keyClicks(ui->pageBox, QStringLiteral("2"));
    clickAll();
    QTRY_COMPARE(w->statusText(), collectedStatus());
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第2-3页");
    QCOMPARE(ui->pageBox->text(), "3");

    // A single page of another item is its page 1 too.
    ui->linkBox->setText(link(second));
    // The page box holds 3 from the first item; with the link changed, the single page reads page
    // 1 of the second.
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    QTRY_COMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1页");
    QCOMPARE(ui->pageBox->text(), "1");
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 10);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestWindowPages::closingAsksWhileTheRunGoesOn_data() {
    // Paged or single-page run, answered Cancel to stay or No to quit.
    QTest::addColumn<bool>("overPages");
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::newRow("pages, stay") << true << MessageBox::Answer::Cancel;
    QTest::newRow("pages, quit") << true << MessageBox::Answer::No;
    QTest::newRow("single page, stay") << false << MessageBox::Answer::Cancel;
    QTest::newRow("single page, quit") << false << MessageBox::Answer::No;
}

void TestWindowPages::closingAsksWhileTheRunGoesOn() {
    QFETCH(bool, overPages);
    QFETCH(MessageBox::Answer, answer);
    // Shown, so visibility afterwards tells whether the close went through.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    SampleItem held =
        pagedItem(overPages ? QStringLiteral("720000000031") : QStringLiteral("720000000032"), 4);
    // Held from page 3 for a paged run and from page 1 for a single page, so either run is
    // mid-request when the window is closed.
    held.heldFromPage = overPages ? 3 : 1;
    market.market.addItem(held);
    ui->linkBox->setText(link(held.id));
    QString runningStatus;
    if (overPages) {
        clickAll();
        runningStatus = QStringLiteral("第3/4页 · 已采集20条 · 约剩1分钟");
    } else {
        QTest::mouseClick(ui->collectButton, Qt::LeftButton);
        // For a single page the status right after the click is the one expected while the page is
        // held.
        runningStatus = w->statusText();
    }
    QTRY_COMPARE(w->statusText(), runningStatus);
    QVERIFY(ui->run->isRunning());
    const int rows = ui->resultList->count();

    // What stands while the question is open: the run, untouched.
    bool runningAtQuestion = false;
    QString statusAtQuestion, buttonAtQuestion;
    int rowsAtQuestion = -1;
    boxes->answers << answer;
    // Called as the box is raised, before its answer, so it records the window while the question
    // is open.
    boxes->onBox = [&](const MessageBox::Record&) {
        runningAtQuestion = ui->run->isRunning();
        statusAtQuestion = w->statusText();
        buttonAtQuestion = all()->text();
        rowsAtQuestion = ui->resultList->count();
    };
    const QString buttonBefore = all()->text();
    w->close();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].buttons, MessageBox::Buttons::YesNoCancel);
    QVERIFY(runningAtQuestion);
    QCOMPARE(statusAtQuestion, runningStatus);
    QCOMPARE(buttonAtQuestion, buttonBefore);
    QCOMPARE(rowsAtQuestion, rows);
    // Cancel keeps the window open and the run going; No closes the window and ends the run.
    QCOMPARE(w->isVisible(), answer == MessageBox::Answer::Cancel);
    QCOMPARE(ui->run->isRunning(), answer == MessageBox::Answer::Cancel);
    market.market.releaseHeld();
    held.heldFromPage = 0;
    // Releasing and adding the item again with nothing held lets a run that stayed finish.
    market.market.addItem(held);
    if (answer != MessageBox::Answer::Cancel) {
        // Nothing of the run comes after the window closed.
        QTest::qWait(100);
        QCOMPARE(boxes->boxes.size(), 1);
        QCOMPARE(ui->resultList->count(), 0);
        return;
    }

    // The run goes on to its end, as if never asked.
    QTRY_COMPARE(w->statusText(), overPages ? collectedStatus() : QStringLiteral("采集完毕.."));
    QCOMPARE(ui->rangeLabel->text(),
             overPages ? QStringLiteral("采集范围:第1-4页") : QStringLiteral("采集范围:第1页"));
    QCOMPARE(ui->buyerNames().count(u"\r\n"), overPages ? 40 : 10);
    // Still only the one question: a run finishing normally raises no box.
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestWindowPages::pacingDialog() {
    // The defaults, since initTestCase cleared the settings.
    QCOMPARE(loadPacing().minSeconds, 3);
    QCOMPARE(loadPacing().maxSeconds, 6);
    auto* entry = ui->find<QAction>("pacingSettings");
    QCOMPARE(entry->text(), "采集间隔设置…");
    // The dialog is modal and trigger blocks until it closes, so its checks run in this callback
    // when it shows.
    whenModalShows([](QWidget* dialog) {
        auto* low = dialog->findChild<QSpinBox*>(QStringLiteral("minSeconds"));
        auto* high = dialog->findChild<QSpinBox*>(QStringLiteral("maxSeconds"));
        QCOMPARE(low->value(), 3);
        QCOMPARE(high->value(), 6);
        QCOMPARE(low->minimum(), 1);
        QCOMPARE(high->maximum(), 120);
        high->setValue(20);
        // A lower bound of 30, above the upper bound of 20, pushes the upper bound to 30.
        low->setValue(30);
        // The upper bound follows a lower bound that passes it.
        QCOMPARE(high->value(), 30);
        // Accepting stores the values that loadPacing then reads back.
        qobject_cast<QDialog*>(dialog)->accept();
    });
    entry->trigger();
    QCOMPARE(loadPacing().minSeconds, 30);
    QCOMPARE(loadPacing().maxSeconds, 30);
    // Clears the stored pacing so later runs start from the defaults again.
    QSettings().clear();
}

QTEST_MAIN(TestWindowPages)
#include "tst_window_pages.moc"
