/*
 * Drives the main window through message boxes, the paste button, the link box and a held rating
 * page, and checks what a user on a Chinese-translated desktop sees. initTestCase installs the
 * Chinese translation and starts one WindowMarket for the whole run, adding an item whose rating
 * request is held. init builds a fresh MainWindow and its MainWindowControls for each test, and
 * cleanup destroys the window and then releases any held request. The box tests register a
 * whenModalShows callback before calling MessageBox::show, so the callback runs against the open
 * box while show has not yet returned.
 */
#include "MainWindowControls.h"
#include "ModalHelper.h"
#include "WindowMarket.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/Translation.h"
#include "tools/SamplePages.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

// The window on a Chinese desktop: Qt's own texts in Chinese, boxes that show their title and
// text as they are, the link box, the busy signs.
class TestWindowDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chineseButtons_data();
    void chineseButtons();
    void boxTextPlainAndTitleWhole();
    void boxExtraButton_data();
    void boxExtraButton();
    void pasteShowsTheStart();
    void enterCollects();
    void shortLinkAsksForTheFullLink();
    void busyWhilePagesLoad();

private:
    WindowMarket market;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
};

void TestWindowDesktop::initTestCase() {
    // Installed once, before any window exists, so that Qt's standard button texts come out in
    // Chinese; a failure here fails the whole test case.
    QVERIFY(installChineseTranslation(*qApp));
    QVERIFY(market.start());
    SampleItem held;
    held.id = QStringLiteral("730000000001");
    held.sellerId = QStringLiteral("5");
    held.title = QStringLiteral("慢商品");
    // With the Hold fault, the market keeps this item's rating request unanswered until
    // releaseHeld is called, as busyWhilePagesLoad shows.
    held.ratingFault = SampleItem::Fault::Hold;
    market.market.addItem(held);
}

void TestWindowDesktop::init() {
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
}

void TestWindowDesktop::cleanup() {
    // The window goes first, then any request a test left held is released, so that it does not
    // stay held into the next test.
    w.reset();
    market.market.releaseHeld();
}

void TestWindowDesktop::chineseButtons_data() {
    QTest::addColumn<MessageBox::Buttons>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("ok") << MessageBox::Buttons::Ok << QStringList{"确定"};
    // The expected texts keep the & mnemonic markers, because QAbstractButton::text() returns them
    // unstripped.
    QTest::newRow("yes, no") << MessageBox::Buttons::YesNo << QStringList{"是(&Y)", "否(&N)"};
    QTest::newRow("yes, no, cancel")
        << MessageBox::Buttons::YesNoCancel << QStringList{"是(&Y)", "否(&N)", "取消"};
}

void TestWindowDesktop::chineseButtons() {
    QFETCH(MessageBox::Buttons, buttons);
    QFETCH(QStringList, texts);
    QStringList shown;
    whenModalShows([&](QWidget* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            // Only buttons inside the QDialogButtonBox are counted, so any other button children
            // of the box add no texts.
            if (qobject_cast<QDialogButtonBox*>(button->parentWidget()))
                shown << button->text();
        }
    });
    MessageBox::show(w.get(), QStringLiteral("Mavro系列软件"), QStringLiteral("问题"),
                     MessageBox::Icon::Information, buttons);
    // Both sides are sorted because the button box orders its buttons by platform style; only the
    // set of texts is compared.
    shown.sort();
    texts.sort();
    QCOMPARE(shown, texts);
}

void TestWindowDesktop::boxTextPlainAndTitleWhole() {
    const QString title = QStringLiteral("Mavro系列软件");
    // The text carries HTML tags inside brackets. A box that interpreted rich text would render
    // the bold and drop the tags, so the label must be PlainText and text() must come back
    // unchanged.
    const QString text = QStringLiteral("发现最新版本![<html><b>V3</b></html>]");
    int boxWidth = 0, titleWidth = 0;
    QString shownText;
    whenModalShows([&](QWidget* box) {
        boxWidth = box->width();
        // This is the width the title needs in the box's font; the box must be at least this plus
        // MessageBox::TitleMargin wide.
        titleWidth = QFontMetrics(box->font()).horizontalAdvance(title);
        shownText = static_cast<QMessageBox*>(box)->text();
        const auto labels = box->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            // Only the label holding the exact message is checked; other labels, such as the one
            // holding the icon, are skipped.
            if (label->text() == text)
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    });
    MessageBox::show(w.get(), title, text, MessageBox::Icon::Information);
    QCOMPARE(shownText, text);
    // The title and the title bar's buttons fit, though a test display draws no title bar.
    QVERIFY2(boxWidth >= titleWidth + MessageBox::TitleMargin,
             qPrintable(QStringLiteral("%1 < %2").arg(boxWidth).arg(titleWidth)));
}

void TestWindowDesktop::boxExtraButton_data() {
    QTest::addColumn<int>("key"); // 0: a click on the extra button
    QTest::addColumn<bool>("extraDefault");
    QTest::addColumn<MessageBox::Answer>("answer");
    // A click on the extra button answers Extra. Enter and Esc both land on Ok, because Ok is the
    // only standard button and Extra is not the default.
    QTest::newRow("clicked") << 0 << false << MessageBox::Answer::Extra;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << MessageBox::Answer::Ok;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false << MessageBox::Answer::Ok;
    // When Extra is passed as the default answer, Enter activates the extra button instead of Ok.
    QTest::newRow("Enter, extra the default")
        << int(Qt::Key_Return) << true << MessageBox::Answer::Extra;
}

void TestWindowDesktop::boxExtraButton() {
    QFETCH(int, key);
    QFETCH(bool, extraDefault);
    const QString caption = QStringLiteral("打开文件夹");
    QStringList shown;
    whenModalShows([&](QWidget* box) {
        QPushButton* extra = nullptr;
        // The extra button is found among all push buttons by its caption, and every caption is
        // collected for the check at the end.
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            shown << button->text();
            if (button->text() == caption)
                extra = button;
        }
        QVERIFY(extra);
        if (key == 0)
            QTest::mouseClick(extra, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key(key));
    });
    // Extra is passed as the default only when extraDefault is set; the last argument is the
    // caption of the extra button.
    const MessageBox::Answer answer = MessageBox::show(
        w.get(), QStringLiteral("Mavro系列软件"), QStringLiteral("导出了"),
        MessageBox::Icon::Information, MessageBox::Buttons::Ok,
        extraDefault ? std::optional(MessageBox::Answer::Extra) : std::nullopt, caption);
    QTEST(answer, "answer");
    shown.sort();
    // Whichever way the box was answered, it holds exactly two push buttons: the translated Ok and
    // the extra one.
    QCOMPARE(shown, QStringList({"打开文件夹", "确定"}));
}

void TestWindowDesktop::pasteShowsTheStart() {
    const QString link = QStringLiteral("http://127.0.0.1:12345/item.htm?spm=a1z10.1-c-s."
                                        "4213&id=520000000001&ns=1&abbucket=19");
    // The system clipboard is written directly, and the paste button is expected to take its text
    // from there.
    QGuiApplication::clipboard()->setText(link);
    QTest::mouseClick(ui->pasteButton, Qt::LeftButton);
    QCOMPARE(ui->linkBox->text(), link);
    // The link is longer than the box, so the cursor must sit at 0 to keep the start of the link
    // in view.
    QCOMPARE(ui->linkBox->cursorPosition(), 0);
}

void TestWindowDesktop::enterCollects() {
    MessageBox::Recorder boxes;
    ui->linkBox->setText(market.itemWith(ratingPage({{"好", "甲", "1", "1"}})));
    // Locked until the update check: Enter does nothing.
    QTest::keyClick(ui->linkBox, Qt::Key_Return);
    QVERIFY(!ui->run->isRunning());
    // Enabling both controls by hand unlocks the window the way the end of the update check would.
    ui->collectButton->setEnabled(true);
    ui->linkBox->setEnabled(true);
    QTest::keyClick(ui->linkBox, Qt::Key_Return);
    QVERIFY(ui->run->isRunning());
    // QTRY_COMPARE keeps the event loop running while it polls, which gives the fetch time to
    // finish.
    QTRY_COMPARE(w->statusText(), "采集完毕..");
    // Each buyer name is preceded by CRLF, so a single buyer gives CRLF followed by the name.
    QCOMPARE(ui->buyerNames(), "\r\n甲");
}

void TestWindowDesktop::shortLinkAsksForTheFullLink() {
    MessageBox::Recorder boxes;
    ui->collectButton->setEnabled(true);
    ui->linkBox->setEnabled(true);
    // A share text with a short link and no item id. Collecting must refuse it with one
    // information box and must not start a run.
    ui->linkBox->setText(QStringLiteral("【淘宝】https://m.tb.cn/h.5ABCdef?tk=xyz 「商品」"));
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{"请粘贴商品页面的完整链接!"});
    QCOMPARE(boxes.boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(boxes.boxes[0].title, "Mavro系列软件");
    QVERIFY(!ui->run->isRunning());
}

void TestWindowDesktop::busyWhilePagesLoad() {
    MessageBox::Recorder boxes;
    // The progress bar is looked up by its object name.
    auto* bar = ui->find<QProgressBar>("S1Progress");
    ui->collectButton->setEnabled(true);
    ui->linkBox->setEnabled(true);
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=730000000001").arg(market.host));
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    QVERIFY(!bar->isHidden());
    // QProgressBar shows a busy indicator instead of a percentage when its maximum is 0 and its
    // minimum is also 0.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(ui->listView->viewport()->cursor().shape(), Qt::BusyCursor);
    // This waits until the held rating request has reached the market, so the busy signs are
    // checked while that request is really pending.
    QTRY_VERIFY(std::any_of(market.market.requests.cbegin(), market.market.requests.cend(),
                            [](const SampleMarket::Request& r) {
                                return r.target.contains(u"auctionNumId=730000000001");
                            }));
    // Releasing the request lets the run finish, and the bar and cursor must then return to
    // normal.
    market.market.releaseHeld();
    QTRY_COMPARE(w->statusText(), "采集完毕..");
    QVERIFY(bar->isHidden());
    QCOMPARE(ui->listView->viewport()->cursor().shape(), Qt::ArrowCursor);

    // A reset while the page loads takes the busy signs away too.
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    QVERIFY(!bar->isHidden());
    QTest::mouseClick(ui->resetButton, Qt::LeftButton);
    QVERIFY(bar->isHidden());
    QCOMPARE(ui->listView->viewport()->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestWindowDesktop)
#include "tst_window_desktop.moc"
