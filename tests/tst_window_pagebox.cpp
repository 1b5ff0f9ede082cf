/*
 * Exercises the main window's page box and the spinner arrows beside it through real widget
 * events. Each test gets a fresh, shown window from init, with a message box recorder created
 * first so every box the window raises is captured and can be inspected. Table-driven tests type
 * or set text and check what the box keeps and whether a warning appears. Other tests click the
 * arrows through clickArrow, press Return, or drive a run page through the link panel, then
 * compare the box's text.
 */
#include "MainWindowControls.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/LinkPanel.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <memory>

// The page box Text6 and its spinner VScroll1.
class TestMainWindowPageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void check_data();
    void check();
    void deletingTheOneWarns();
    void typingOverSelectionIsQuiet();
    void arrowsStepFromTheBox_data();
    void arrowsStepFromTheBox();
    void arrowsStepFromWhatARunShows();
    void resetThenArrowStepsFromOne();
    void enterInPageBox_data();
    void enterInPageBox();

private:
    // Clicks the spinner's upper (raise) or lower arrow.
    void clickArrow(bool raise);

    // Built once per test object from the environment's hosts, so it outlives every window that
    // init creates.
    fetch::Fetcher fetcher{hosts::fromEnvironment()};
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestMainWindowPageBox::init() {
    // The recorder exists before the window, so it is in place before the window can raise any
    // box.
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>(fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    w->show();
    // Exposure gives the widgets real geometry, which clickArrow's style rectangles and mouse
    // positions depend on.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestMainWindowPageBox::cleanup() {
    // The window goes before the recorder, so any box raised while it is torn down still has a
    // recorder.
    w.reset();
    boxes.reset();
}

// Mirrors the spinner's current state in a slider style option, asks the style where the sub-line
// (raise) or add-line arrow lies, and clicks its centre. A failed check here returns only from
// this helper, and QTest marks the test failed.
void TestMainWindowPageBox::clickArrow(bool raise) {
    QStyleOptionSlider option;
    option.initFrom(ui->pageArrows);
    option.orientation = Qt::Vertical;
    option.minimum = ui->pageArrows->minimum();
    option.maximum = ui->pageArrows->maximum();
    option.sliderPosition = ui->pageArrows->sliderPosition();
    option.sliderValue = ui->pageArrows->value();
    option.singleStep = ui->pageArrows->singleStep();
    option.pageStep = ui->pageArrows->pageStep();
    option.upsideDown = ui->pageArrows->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const QRect arrow = ui->pageArrows->style()->subControlRect(
        QStyle::CC_ScrollBar, &option,
        raise ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine, ui->pageArrows);
    QVERIFY(arrow.isValid());
    // Confirms that the raise arrow sits in the upper half, so a style or inverted appearance that
    // swaps the arrows fails loudly instead of stepping the wrong way.
    QCOMPARE(arrow.center().y() < ui->pageArrows->height() / 2, raise);
    QTest::mouseClick(ui->pageArrows, Qt::LeftButton, {}, arrow.center());
}

// Rows whose kept text equals the typed text are accepted unchanged, blanks and a leading zero
// included, up to 99999. Every other row is replaced by "1".
void TestMainWindowPageBox::check_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("number") << "12"
                            << "12";
    QTest::newRow("blanks kept") << " 7 "
                                 << " 7 ";
    QTest::newRow("highest page") << "99999"
                                  << "99999";
    QTest::newRow("leading zero") << "01"
                                  << "01";
    QTest::newRow("letters") << "abc"
                             << "1";
    QTest::newRow("lone minus") << "-"
                                << "1";
    QTest::newRow("zero") << "0"
                          << "1";
    QTest::newRow("decimals") << "2.5"
                              << "1";
    QTest::newRow("negative") << "-3"
                              << "1";
    QTest::newRow("exponent") << "1e3"
                              << "1";
    QTest::newRow("past the highest page") << "100000"
                                           << "1";
    QTest::newRow("past any integer") << "99999999999999"
                                      << "1";
}

void TestMainWindowPageBox::check() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    ui->pageBox->setText(text);
    QCOMPARE(ui->pageBox->text(), kept);
    // Accepted text must raise no box, while refused text must raise exactly one warning, with the
    // warning icon and the window title.
    if (kept == text) {
        QVERIFY(boxes->boxes.isEmpty());
    } else {
        QCOMPARE(boxes->texts(), QStringList{"输入错误!请输入数字!"});
        QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    }
}

// The box starts at "1", so Backspace at the end empties it. Empty text is refused, so the box
// reverts to "1" and warns.
void TestMainWindowPageBox::deletingTheOneWarns() {
    ui->pageBox->setFocus();
    ui->pageBox->end(false);
    QTest::keyClick(ui->pageBox, Qt::Key_Backspace);
    QCOMPARE(ui->pageBox->text(), "1");
    QCOMPARE(boxes->texts(), QStringList{"输入错误!请输入数字!"});
}

// Typing "2" and then "5" over the selection never leaves the box empty, so no warning appears.
void TestMainWindowPageBox::typingOverSelectionIsQuiet() {
    ui->pageBox->setFocus();
    ui->pageBox->selectAll();
    QTest::keyClicks(ui->pageBox, "25");
    QCOMPARE(ui->pageBox->text(), "25");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestMainWindowPageBox::arrowsStepFromTheBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("arrows"); // true: the raising arrow
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("warned");
    QTest::newRow("up from 10") << "10" << QList<bool>{true} << "11" << false;
    QTest::newRow("down from 30") << "30" << QList<bool>{false} << "29" << false;
    QTest::newRow("up twice from 5") << "5" << QList<bool>{true, true} << "7" << false;
    QTest::newRow("down then up") << "8" << QList<bool>{false, true} << "8" << false;
    QTest::newRow("never below 1") << "1" << QList<bool>{false} << "1" << false;
    // 2 steps to 1, and the second lower click stays at 1 because 1 is the floor.
    QTest::newRow("2 down twice") << "2" << QList<bool>{false, false} << "1" << false;
    QTest::newRow("not past the highest page") << "99999" << QList<bool>{true} << "99999" << false;
    // "abc" is replaced by "1" with a warning, and the raise arrow then steps from 1 to 2.
    QTest::newRow("refused text steps from 1") << "abc" << QList<bool>{true} << "2" << true;
    QTest::newRow("refused page steps from 1") << "0" << QList<bool>{true} << "2" << true;
}

void TestMainWindowPageBox::arrowsStepFromTheBox() {
    QFETCH(QString, typed);
    QFETCH(QList<bool>, arrows);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    // The arrows first move away from the page typed, so they cannot step from their own value.
    clickArrow(true);
    clickArrow(true);
    ui->pageBox->setFocus();
    ui->pageBox->selectAll();
    QTest::keyClicks(ui->pageBox, typed);
    // Focus leaves the box before any arrow is clicked.
    QTest::keyClick(ui->pageBox, Qt::Key_Tab);
    for (bool raise : arrows)
        clickArrow(raise);
    QCOMPARE(ui->pageBox->text(), shown);
    // Warned rows expect at least one box, and every recorded box must carry the input warning
    // text.
    QCOMPARE(!boxes->boxes.isEmpty(), warned);
    for (const MessageBox::Record& box : boxes->boxes)
        QCOMPARE(box.text, "输入错误!请输入数字!");
}

void TestMainWindowPageBox::arrowsStepFromWhatARunShows() {
    // A run writes the page it stands at into the box.
    auto* links = w->findChild<LinkPanel*>("LinkPanel");
    QVERIFY(links);
    // Showing run page 50 writes 50 into the box. Each click then steps from 50, giving 51, and
    // after the page is shown again, 49.
    links->showRunPage(50, QStringLiteral("520000000001"));
    clickArrow(true);
    QCOMPARE(ui->pageBox->text(), "51");
    links->showRunPage(50, QStringLiteral("520000000001"));
    clickArrow(false);
    QCOMPARE(ui->pageBox->text(), "49");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestMainWindowPageBox::resetThenArrowStepsFromOne() {
    clickArrow(true);
    clickArrow(true);
    // Two raises from the default 1 give 3.
    QCOMPARE(ui->pageBox->text(), "3");
    QTest::mouseClick(ui->resetButton, Qt::LeftButton);
    QCOMPARE(ui->pageBox->text(), "1");
    // After the reset, the raise must step from the box's 1 to 2, not from the spinner's earlier
    // position.
    clickArrow(true);
    QCOMPARE(ui->pageBox->text(), "2");
}

void TestMainWindowPageBox::enterInPageBox_data() {
    QTest::addColumn<bool>("collectEnabled");
    QTest::newRow("collect button enabled") << true;
    QTest::newRow("collect button locked") << false;
}

// Return in the page box starts a run only while the collect button is enabled. A fresh window has
// an empty link box, so the run yields only the missing-link warning, while a locked button yields
// no box.
void TestMainWindowPageBox::enterInPageBox() {
    QFETCH(bool, collectEnabled);
    ui->collectButton->setEnabled(collectEnabled);
    ui->pageBox->setFocus();
    QTest::keyClick(ui->pageBox, Qt::Key_Return);
    // The run starts and refuses the empty link box, as a click on the button would.
    QCOMPARE(boxes->texts(),
             collectEnabled ? QStringList{"请输入淘宝或天猫的商品链接!"} : QStringList());
}

// Creates the application the widgets need and runs each private slot as a test, with init before
// it and cleanup after it.
QTEST_MAIN(TestMainWindowPageBox)
#include "tst_window_pagebox.moc"
