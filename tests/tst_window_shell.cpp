/*
 * Tests the main window's own commands: the closing dialog from the close box or the quit button,
 * restart, the forum link, pasting into a locked link box, keyboard focus order, and the features
 * menu, plus its state at load and what openMainWindow adds. Message boxes and program launches
 * are recorded through MessageBox::Recorder and Launcher::Recorder, both created in `init` before
 * the window so every box and launch is captured. The forum host is replaced with an .invalid
 * address, so no test can reach a real forum. `cleanup` requires every queued answer to have been
 * used and no box to be left unanswered.
 */
#include "MainWindowControls.h"
#include "WindowMarket.h"
#include "net/Hosts.h"
#include "shell/Launcher.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/StartUp.h"
#include "shell/SupportFallback.h"
#include "tools/SamplePages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <memory>

// The main window's own commands: paste, exit and the closing dialog, forum, restart; its load.
class TestMainWindowShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowAtLoad();
    void openingAppliesSkinAndSchedulesCheck();
    void closingDialog_data();
    void closingDialog();
    void restart_data();
    void restart();
    void forum_data();
    void forum();
    void pasteWhileDisabled_data();
    void pasteWhileDisabled();
    void keyboardGoesTheWayOfARun();
    void featuresMenuHoldsTheRightClickEntries();

private:
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
    WindowMarket market;
    std::unique_ptr<Launcher::Recorder> launches;
};

void TestMainWindowShell::initTestCase() {
    hosts::Hosts base = hosts::fromEnvironment();
    // An .invalid host never resolves, so any launch recorded with it has reached no network.
    base.forum = QStringLiteral("http://forum.invalid/bbs");
    QVERIFY(market.start(base));
}

void TestMainWindowShell::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    launches = std::make_unique<Launcher::Recorder>();
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestMainWindowShell::cleanup() {
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    // Each answer queued for a box must have been consumed, so a box that never showed fails here.
    QVERIFY(boxes->answers.isEmpty());
    w.reset();
    launches.reset();
    boxes.reset();
}

void TestMainWindowShell::windowAtLoad() {
    QCOMPARE(w->windowTitle(), "Vantor V2免费版");
    QCOMPARE(w->size(), QSize(777, 626));
    // Equal minimum and maximum sizes make the window fixed-size at load.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!w->windowIcon().isNull());
    // The window opens centred on its screen's available area; 2 pixels of slack absorb rounding.
    const QPoint offCentre = w->geometry().center() - w->screen()->availableGeometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(w->findChild<QLabel*>("Image1")->pixmap().size(), QSize(782, 67));
    QVERIFY(ui->exportLeavesOutBox->isChecked());
    QVERIFY(!ui->showAnonymousBox->isChecked());
    QVERIFY(!ui->otherFeaturesBox->isChecked());
    QCOMPARE(w->findChild<QLabel*>("S1Panel1")->text(), "提示：");
    QVERIFY(w->findChild<QLabel*>("S1Panel3")->text().startsWith("QQ:"));
    // The clock panel must parse as an H:mm time.
    QVERIFY(QTime::fromString(w->findChild<QLabel*>("S1Panel4")->text(), "H:mm").isValid());
    QCOMPARE(ui->buyerNames(), QString());
    QVERIFY(boxes->boxes.isEmpty());
    QVERIFY(launches->calls.isEmpty());
}

void TestMainWindowShell::openingAppliesSkinAndSchedulesCheck() {
    // A window built on its own starts nothing.
    QCOMPARE(qApp->styleSheet(), QString());
    QVERIFY(!w->findChild<QTimer*>("Timer5"));

    // No skin beside the test program: the built-in one is attached.
    QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/skinh.she"));
    QPointer<MainWindow> opened =
        openMainWindow(QCoreApplication::applicationDirPath(), *market.fetcher);
    QVERIFY(opened->isVisible());
    QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));
    // The applied skin is expected to style QPushButton, which shows it reached the application.
    QVERIFY(qApp->styleSheet().contains("QPushButton"));
    QVERIFY(opened->findChild<QObject*>("W1"));
    // The update check one second after the window opens, once.
    auto* timer = opened->findChild<QTimer*>("Timer5");
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isSingleShot());
    MainWindowControls controls(*opened);
    QVERIFY(!controls.collectButton->isEnabled());
    // While the update check is pending, collecting stays disabled.
    QCOMPARE(controls.statusText(), "检测更新中..");
    delete opened;
    // Deleting the opened window and clearing the style sheet keeps later tests from seeing them.
    qApp->setStyleSheet(QString());

    QTemporaryDir dir;
    const QString present = dir.filePath("skinh.she");
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An existing file is used as given; a missing one falls back to the copy in the resource at
    // :/support.
    QCOMPARE(readableSupportFile(present, "skinh.she"), present);
    QCOMPARE(readableSupportFile(dir.filePath("none/skinh.she"), "skinh.she"),
             ":/support/skinh.she");
}

void TestMainWindowShell::closingDialog_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("forum");
    // Yes closes the window and opens the forum; No only closes; Cancel keeps the window open. The
    // quit button shows the same dialog.
    QTest::newRow("close box, yes") << false << MessageBox::Answer::Yes << true << true;
    QTest::newRow("close box, no") << false << MessageBox::Answer::No << true << false;
    QTest::newRow("close box, cancel") << false << MessageBox::Answer::Cancel << false << false;
    QTest::newRow("Command8, yes") << true << MessageBox::Answer::Yes << true << true;
    QTest::newRow("Command8, cancel") << true << MessageBox::Answer::Cancel << false << false;
}

void TestMainWindowShell::closingDialog() {
    QFETCH(bool, byButton);
    QFETCH(MessageBox::Answer, answer);
    QFETCH(bool, closed);
    QFETCH(bool, forum);
    // A collected row gives the close something to clear.
    QVERIFY(market.collectText(*w, ratingPage({{"a", "n1", "1", "1"}})));
    const QString summary = ui->usersLabel->text();
    const QString link = ui->linkBox->text();

    boxes->answers << answer;
    if (byButton)
        QTest::mouseClick(ui->quitButton, Qt::LeftButton);
    else
        w->close();

    QCOMPARE(boxes->boxes.size(), 1);
    const MessageBox::Record box = boxes->boxes.first();
    QCOMPARE(box.text, QStringLiteral("感谢您对Pellam、对Mavro系列的软件的支持!\r \r"
                                      "是否退出并到论坛可以下载更多Mavro系列原创免费软件?"));
    QCOMPARE(box.title, "Mavro系列软件");
    QCOMPARE(box.buttons, MessageBox::Buttons::YesNoCancel);
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(!w->isVisible(), closed);
    // Closing empties the result list and resets the user summary, but the link text stays.
    QCOMPARE(ui->resultList->count(), closed ? 0 : 1);
    QCOMPARE(ui->usersLabel->text(), closed ? QStringLiteral("淘宝用户:NONE") : summary);
    QCOMPARE(ui->linkBox->text(), link);
    QCOMPARE(launches->calls.size(), forum ? 1 : 0);
    if (forum) {
        QCOMPARE(launches->calls[0].kind, Launcher::Call::OpenAddress);
        QVERIFY(launches->calls[0].target.startsWith("http"));
        QCOMPARE(launches->calls[0].show, Launcher::Show::Minimized);
    }
}

void TestMainWindowShell::restart_data() {
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::newRow("yes") << MessageBox::Answer::Yes;
    QTest::newRow("no") << MessageBox::Answer::No;
}

void TestMainWindowShell::restart() {
    QFETCH(MessageBox::Answer, answer);
    boxes->answers << answer;
    ui->restartAction->trigger();
    QCOMPARE(boxes->texts(), QStringList{"确定要重启程序吗?"});
    QCOMPARE(boxes->boxes[0].buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    if (answer == MessageBox::Answer::No) {
        QVERIFY(launches->calls.isEmpty());
        return;
    }
    QCOMPARE(launches->calls.size(), 2);
    QCOMPARE(launches->calls[0].kind, Launcher::Call::StartProgram);
    // Canonical paths are compared, so that links and relative parts in either path do not matter.
    QCOMPARE(QFileInfo(launches->calls[0].target).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // Restart starts this same program and then ends the current one at once.
    QCOMPARE(launches->calls[1].kind, Launcher::Call::EndNow);
    // Ending at once shows no closing dialog.
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestMainWindowShell::forum_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("browser opens it") << true;
    QTest::newRow("no browser") << false;
}

void TestMainWindowShell::forum() {
    QFETCH(bool, opens);
    // When false, the recorder reports the address as not opened, as when no browser is available.
    launches->opensAddresses = opens;
    QTest::mouseClick(ui->forumButton, Qt::LeftButton);
    QCOMPARE(launches->calls.size(), 1);
    QCOMPARE(launches->calls[0].kind, Launcher::Call::OpenAddress);
    QCOMPARE(launches->calls[0].target, "http://forum.invalid/bbs");
    QCOMPARE(launches->calls[0].show, Launcher::Show::Minimized);
    if (opens) {
        QVERIFY(boxes->boxes.isEmpty());
        return;
    }
    // The address stands in the box, to be copied.
    QCOMPARE(boxes->texts(), QStringList{"无法打开浏览器,请手动访问:http://forum.invalid/bbs"});
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(boxes->boxes[0].buttons, MessageBox::Buttons::Ok);
}

void TestMainWindowShell::pasteWhileDisabled_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("a link") << "https://item.taobao.com/item.htm?id=42";
    // An empty clipboard empties the box too, so the old text is always replaced.
    QTest::newRow("no text") << "";
}

void TestMainWindowShell::pasteWhileDisabled() {
    QFETCH(QString, clipboard);
    QApplication::clipboard()->setText(clipboard);
    ui->linkBox->setEnabled(false);
    ui->linkBox->setText(QStringLiteral("old text"));
    QTest::mouseClick(ui->pasteButton, Qt::LeftButton);
    // Paste writes into the link box even while the box is disabled.
    QCOMPARE(ui->linkBox->text(), clipboard);
}

void TestMainWindowShell::keyboardGoesTheWayOfARun() {
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The update check gives the input free: the link box has the keyboard.
    w->checkForUpdate();
    QTRY_VERIFY(ui->linkBox->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), ui->linkBox);
    QApplication::clipboard()->setText(QStringLiteral("https://item.taobao.com/item.htm?id=7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ui->linkBox->text(), "https://item.taobao.com/item.htm?id=7");

    QStringList path{QApplication::focusWidget()->objectName()};
    // Six Tab presses give seven names, counting the starting widget.
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        path << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(path, QStringList({"Text1", "Command6", "Text6", "Command1", "CommandAll",
                                "CommandFeatures", "ListView1"}));
    boxes->boxes.clear();
}

void TestMainWindowShell::featuresMenuHoldsTheRightClickEntries() {
    auto* button = ui->find<QPushButton>("CommandFeatures");
    QCOMPARE(button->text(), "功能 ▾");
    // Right of 连续采集, within the frame.
    const QRect all = ui->find<QPushButton>("CommandAll")->geometry();
    QVERIFY(button->geometry().left() > all.right());
    QVERIFY(button->parentWidget()->rect().contains(button->geometry()));
    // The menu opens below the button's bottom-left corner, in global coordinates.
    auto* menu = ui->find<QMenu>("featuresMenu");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->geometry().top() >= button->mapToGlobal(button->rect().bottomLeft()).y());
    menu->hide();
    // The same entries as the right-click menus, not copies: their state is shared.
    QStringList entries;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // The empty name is the rating-source submenu's own action, which has no object name; the
    // check below confirms the submenu sits in this menu.
    QCOMPARE(entries, QStringList({"ckpl", "ratingAnalysis", "-", "sessionSettings", "", "-",
                                   "pacingSettings", "-", "cq"}));
    // The same QAction objects appear in the right-click menus, so checked and enabled states are
    // shared rather than copied.
    QVERIFY(ui->listMenu->actions().contains(ui->find<QAction>("ratingAnalysis")));
    QVERIFY(
        ui->find<QMenu>("sessionMenu")->actions().contains(ui->find<QAction>("sessionSettings")));
    QVERIFY(menu->actions().contains(ui->find<QMenu>("ratingSource")->menuAction()));
    QVERIFY(ui->find<QMenu>("pacingMenu")->actions().contains(ui->find<QAction>("pacingSettings")));
}

QTEST_MAIN(TestMainWindowShell)
#include "tst_window_shell.moc"
