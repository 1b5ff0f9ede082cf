#include "MainWindowControls.h"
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
    void spinnerReplacesTypedNumber();
    void spinnerStopsAtOne();
    void resetLeavesSpinner();

private:
    // Clicks the spinner's upper (raise) or lower arrow.
    void clickArrow(bool raise);

    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestMainWindowPageBox::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>();
    ui = std::make_unique<MainWindowControls>(*w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestMainWindowPageBox::cleanup() {
    w.reset();
    boxes.reset();
}

void TestMainWindowPageBox::clickArrow(bool raise) {
    QStyleOptionSlider option;
    option.initFrom(ui->VScroll1);
    option.orientation = Qt::Vertical;
    option.minimum = ui->VScroll1->minimum();
    option.maximum = ui->VScroll1->maximum();
    option.sliderPosition = ui->VScroll1->sliderPosition();
    option.sliderValue = ui->VScroll1->value();
    option.singleStep = ui->VScroll1->singleStep();
    option.pageStep = ui->VScroll1->pageStep();
    option.upsideDown = ui->VScroll1->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const QRect arrow = ui->VScroll1->style()->subControlRect(
        QStyle::CC_ScrollBar, &option,
        raise ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine, ui->VScroll1);
    QVERIFY(arrow.isValid());
    QCOMPARE(arrow.center().y() < ui->VScroll1->height() / 2, raise);
    QTest::mouseClick(ui->VScroll1, Qt::LeftButton, {}, arrow.center());
}

void TestMainWindowPageBox::check_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("number") << "12"
                            << "12";
    QTest::newRow("blanks kept") << " 7 "
                                 << " 7 ";
    QTest::newRow("no range check") << "-3.5"
                                    << "-3.5";
    QTest::newRow("letters") << "abc"
                             << "1";
    QTest::newRow("lone minus") << "-"
                                << "1";
}

void TestMainWindowPageBox::check() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    ui->Text6->setText(text);
    QCOMPARE(ui->Text6->text(), kept);
    if (kept == text) {
        QVERIFY(boxes->boxes.isEmpty());
    } else {
        QCOMPARE(boxes->texts(), QStringList{"输入错误!请输入数字!"});
        QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    }
}

void TestMainWindowPageBox::deletingTheOneWarns() {
    ui->Text6->setFocus();
    ui->Text6->end(false);
    QTest::keyClick(ui->Text6, Qt::Key_Backspace);
    QCOMPARE(ui->Text6->text(), "1");
    QCOMPARE(boxes->texts(), QStringList{"输入错误!请输入数字!"});
}

void TestMainWindowPageBox::typingOverSelectionIsQuiet() {
    ui->Text6->setFocus();
    ui->Text6->selectAll();
    QTest::keyClicks(ui->Text6, "25");
    QCOMPARE(ui->Text6->text(), "25");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestMainWindowPageBox::spinnerReplacesTypedNumber() {
    ui->Text6->setText(QStringLiteral("5"));
    clickArrow(true);
    QCOMPARE(ui->Text6->text(), "2");
    clickArrow(true);
    QCOMPARE(ui->Text6->text(), "3");
    // Typing does not move the spinner.
    ui->Text6->setText(QStringLiteral("9"));
    clickArrow(false);
    QCOMPARE(ui->Text6->text(), "2");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestMainWindowPageBox::spinnerStopsAtOne() {
    ui->Text6->setText(QStringLiteral("4"));
    clickArrow(false);
    QCOMPARE(ui->Text6->text(), "4");
    QCOMPARE(-ui->VScroll1->value(), 1);
}

void TestMainWindowPageBox::resetLeavesSpinner() {
    clickArrow(true);
    clickArrow(true);
    QCOMPARE(ui->Text6->text(), "3");
    QTest::mouseClick(ui->Command2, Qt::LeftButton);
    QCOMPARE(ui->Text6->text(), "1");
    clickArrow(true);
    QCOMPARE(ui->Text6->text(), "4");
}

QTEST_MAIN(TestMainWindowPageBox)
#include "tst_window_pagebox.moc"
