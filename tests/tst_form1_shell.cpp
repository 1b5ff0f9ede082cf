/*
 * Drives the main window through Qt Test while message boxes and program launches go to recorders,
 * so each case can queue a dialog answer and then check what was shown and what would have been
 * started. The WindowMarket is started once for the whole run, and collectText has the window
 * collect from a given page. init builds a fresh window for each case with Timer5 stopped. cleanup
 * fails the case if a queued answer went unused or a box found no answer. The cases cover the
 * window at load, the support file fallback, the closing dialog, restart, the forum button and
 * pasting into a disabled link field.
 */
#include "WindowMarket.h"
#include "shell/Launcher.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/SupportFallback.h"
#include "tools/SamplePages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <memory>

// The main window's own commands: paste, exit and the closing dialog, forum, restart; its load.
class TestForm1Shell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowAtLoad();
    void builtInSupportFiles();
    void closingDialog_data();
    void closingDialog();
    void restart_data();
    void restart();
    void forum();
    void pasteWhileDisabled_data();
    void pasteWhileDisabled();

private:
    // Rebuilt by init for each case and destroyed first in cleanup, before both recorders, so
    // anything the window does while being torn down still lands in live recorders.
    std::unique_ptr<Form1> w;
    // Captures each message box instead of showing it. Answers queued in answers are consumed by
    // the boxes that appear, and a box that finds none is listed in unanswered.
    std::unique_ptr<MessageBox::Recorder> boxes;
    WindowMarket market;
    // Holds each launch request in calls, in order, so a case can check the kind, target and show
    // mode of every request.
    std::unique_ptr<Launcher::Recorder> launches;
};

void TestForm1Shell::initTestCase() {
    // A failed start here stops every case, since the closing test needs the market to collect a
    // page.
    QVERIFY(market.start());
}

void TestForm1Shell::init() {
    // The recorders exist before the window is constructed, so a box or launch raised during
    // construction is captured too.
    boxes = std::make_unique<MessageBox::Recorder>();
    launches = std::make_unique<Launcher::Recorder>();
    w = std::make_unique<Form1>();
    // Stopped before the window is shown, so its timeouts cannot run in the middle of a case.
    w->Timer5->stop();
    w->show();
    // The size and centring checks need real geometry, which exists only once the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestForm1Shell::cleanup() {
    // A box that found no queued answer fails the case and lists the box texts joined by '|'. A
    // queued answer left over means a dialog the case expected never appeared.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    QVERIFY(boxes->answers.isEmpty());
    w.reset();
    launches.reset();
    boxes.reset();
}

void TestForm1Shell::windowAtLoad() {
    QCOMPARE(w->windowTitle(), "Vantor V2免费版");
    QCOMPARE(w->size(), QSize(777, 626));
    // Equal minimum and maximum sizes fix the window at its size, so it cannot be resized.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!w->windowIcon().isNull());
    // The window's centre must be within 2 pixels of the centre of the screen's available area on
    // both axes. An offset of 3,0 fails and prints as "3,0".
    const QPoint offCentre = w->geometry().center() - w->screen()->availableGeometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(w->Image1->pixmap().size(), QSize(782, 67));
    QVERIFY(w->Check1->isChecked());
    QVERIFY(!w->Check2->isChecked());
    QVERIFY(!w->Check3->isChecked());
    QCOMPARE(w->S1Panel1->text(), "提示：");
    QVERIFY(w->S1Panel3->text().startsWith("QQ:"));
    // The clock panel must parse as hours and minutes, for example "9:05" or "21:40".
    QVERIFY(QTime::fromString(w->S1Panel4->text(), "H:mm").isValid());
    QCOMPARE(w->BuyerNames, QString());
    // Loading alone shows no box and launches nothing.
    QVERIFY(boxes->boxes.isEmpty());
    QVERIFY(launches->calls.isEmpty());
}

void TestForm1Shell::builtInSupportFiles() {
    // No skin beside the test program: the built-in one is attached.
    QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/skinh.she"));
    QVERIFY(qApp->styleSheet().contains("QPushButton"));

    QTemporaryDir dir;
    const QString present = dir.filePath("skinh.she");
    // An empty file is enough to count as present.
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // readableSupportFile returns the given path when a file exists there. Otherwise it returns
    // the resource under :/support/ for the named file.
    QCOMPARE(readableSupportFile(present, "skinh.she"), present);
    QCOMPARE(readableSupportFile(dir.filePath("none/skinh.she"), "skinh.she"),
             ":/support/skinh.she");
}

// Yes and No both close the window. Only Yes also opens the forum. Cancel keeps the window open
// and launches nothing. The close box and Command8 reach the same dialog.
void TestForm1Shell::closingDialog_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("forum");
    QTest::newRow("close box, yes") << false << MessageBox::Answer::Yes << true << true;
    QTest::newRow("close box, no") << false << MessageBox::Answer::No << true << false;
    QTest::newRow("close box, cancel") << false << MessageBox::Answer::Cancel << false << false;
    QTest::newRow("Command8, yes") << true << MessageBox::Answer::Yes << true << true;
    QTest::newRow("Command8, cancel") << true << MessageBox::Answer::Cancel << false << false;
}

void TestForm1Shell::closingDialog() {
    QFETCH(bool, byButton);
    QFETCH(MessageBox::Answer, answer);
    QFETCH(bool, closed);
    QFETCH(bool, forum);
    // One rating is collected first, so the case can see whether closing cleared the results.
    QVERIFY(market.collectText(*w, ratingPage({{"a", "n1", "1", "1"}})));
    const QString summary = w->yh->text();
    const QString link = w->Text1->text();

    // Queued before the close starts, so the recorder has the answer ready when the dialog
    // appears.
    boxes->answers << answer;
    if (byButton)
        QTest::mouseClick(w->Command8, Qt::LeftButton);
    else
        w->close();

    QCOMPARE(boxes->boxes.size(), 1);
    const MessageBox::Record box = boxes->boxes.first();
    QCOMPARE(box.text, QStringLiteral("感谢您对Pellam、对Mavro系列的软件的支持!\r \r"
                                      "是否退出并到论坛可以下载更多Mavro系列原创免费软件?"));
    QCOMPARE(box.title, "Mavro系列软件");
    QCOMPARE(box.buttons, MessageBox::Buttons::YesNoCancel);
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    // A close empties the result list and resets the buyer summary to its placeholder, but the
    // link field keeps its text either way. Cancel leaves the collected row and the summary as
    // they were.
    QCOMPARE(!w->isVisible(), closed);
    QCOMPARE(w->resultList->Count(), closed ? 0 : 1);
    QCOMPARE(w->yh->text(), closed ? QStringLiteral("淘宝用户:NONE") : summary);
    QCOMPARE(w->Text1->text(), link);
    QCOMPARE(launches->calls.size(), forum ? 1 : 0);
    if (forum) {
        QCOMPARE(launches->calls[0].kind, Launcher::Call::OpenAddress);
        QVERIFY(launches->calls[0].target.startsWith("http"));
        QCOMPARE(launches->calls[0].show, Launcher::Show::Minimized);
    }
}

void TestForm1Shell::restart_data() {
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::newRow("yes") << MessageBox::Answer::Yes;
    QTest::newRow("no") << MessageBox::Answer::No;
}

void TestForm1Shell::restart() {
    QFETCH(MessageBox::Answer, answer);
    boxes->answers << answer;
    // Yes is expected to give exactly two requests: start this same program again, then end at
    // once. No asks nothing further.
    w->cq->trigger();
    QCOMPARE(boxes->texts(), QStringList{"确定要重启程序吗?"});
    QCOMPARE(boxes->boxes[0].buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    if (answer == MessageBox::Answer::No) {
        QVERIFY(launches->calls.isEmpty());
        return;
    }
    QCOMPARE(launches->calls.size(), 2);
    QCOMPARE(launches->calls[0].kind, Launcher::Call::StartProgram);
    // Canonical paths are compared, so a relative or symbolic-link form of the program path still
    // matches.
    QCOMPARE(QFileInfo(launches->calls[0].target).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(launches->calls[1].kind, Launcher::Call::EndNow);
    // Ending at once shows no closing dialog.
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestForm1Shell::forum() {
    // The forum button opens its address minimized and asks nothing first.
    QTest::mouseClick(w->Command9, Qt::LeftButton);
    QCOMPARE(launches->calls.size(), 1);
    QCOMPARE(launches->calls[0].kind, Launcher::Call::OpenAddress);
    QCOMPARE(launches->calls[0].show, Launcher::Show::Minimized);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestForm1Shell::pasteWhileDisabled_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("a link") << "https://item.taobao.com/item.htm?id=42";
    QTest::newRow("no text") << "";
}

void TestForm1Shell::pasteWhileDisabled() {
    QFETCH(QString, clipboard);
    QApplication::clipboard()->setText(clipboard);
    // Disabled, to show that Command6 writes into the field even when the user cannot type there.
    // With an empty clipboard the old text is cleared.
    w->Text1->setEnabled(false);
    w->Text1->setText(QStringLiteral("old text"));
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    QCOMPARE(w->Text1->text(), clipboard);
}

QTEST_MAIN(TestForm1Shell)
#include "tst_form1_shell.moc"
