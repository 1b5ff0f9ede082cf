/*
 * Checks the page box Text6 on a shown window: which texts it keeps, when it warns with a box, and
 * how the VScroll1 scroll bar sets its number. Arrows are clicked where the current style places
 * them, so the window must be shown and exposed before any click.
 */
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
class TestForm1PageBox : public QObject {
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

    std::unique_ptr<Form1> w;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestForm1PageBox::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<Form1>();
    // Shown and exposed so the scroll bar has real geometry for clickArrow.
    w->Timer5->stop();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestForm1PageBox::cleanup() {
    w.reset();
    boxes.reset();
}

void TestForm1PageBox::clickArrow(bool raise) {
    // Rebuilds the style option the scroll bar paints with, so subControlRect returns the arrow's
    // rectangle for the current style.
    QStyleOptionSlider option;
    option.initFrom(w->VScroll1);
    option.orientation = Qt::Vertical;
    option.minimum = w->VScroll1->minimum();
    option.maximum = w->VScroll1->maximum();
    option.sliderPosition = w->VScroll1->sliderPosition();
    option.sliderValue = w->VScroll1->value();
    option.singleStep = w->VScroll1->singleStep();
    option.pageStep = w->VScroll1->pageStep();
    option.upsideDown = w->VScroll1->invertedAppearance();
    option.subControls = QStyle::SC_All;
    // SubLine is the arrow toward the minimum, AddLine the one toward the maximum.
    const QRect arrow = w->VScroll1->style()->subControlRect(
        QStyle::CC_ScrollBar, &option,
        raise ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine, w->VScroll1);
    QVERIFY(arrow.isValid());
    // Fails rather than clicking the wrong end if the raise arrow is not in the upper half.
    QCOMPARE(arrow.center().y() < w->VScroll1->height() / 2, raise);
    QTest::mouseClick(w->VScroll1, Qt::LeftButton, {}, arrow.center());
}

void TestForm1PageBox::check_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("number") << "12"
                            << "12";
    QTest::newRow("blanks kept") << " 7 "
                                 << " 7 ";
    // Any text that reads as a number is kept, with no range or whole-number check.
    QTest::newRow("no range check") << "-3.5"
                                    << "-3.5";
    // Text that does not read as a number is replaced by "1" with one warning box.
    QTest::newRow("letters") << "abc"
                             << "1";
    QTest::newRow("lone minus") << "-"
                                << "1";
}

void TestForm1PageBox::check() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    w->Text6->setText(text);
    QCOMPARE(w->Text6->text(), kept);
    // A box is expected exactly when the text was not kept.
    if (kept == text) {
        QVERIFY(boxes->boxes.isEmpty());
    } else {
        QCOMPARE(boxes->texts(), QStringList{"输入错误!请输入数字!"});
        QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    }
}

void TestForm1PageBox::deletingTheOneWarns() {
    w->Text6->setFocus();
    w->Text6->end(false);
    // Backspace after "1" empties the box, which is rejected like letters: "1" returns with the
    // warning.
    QTest::keyClick(w->Text6, Qt::Key_Backspace);
    QCOMPARE(w->Text6->text(), "1");
    QCOMPARE(boxes->texts(), QStringList{"输入错误!请输入数字!"});
}

void TestForm1PageBox::typingOverSelectionIsQuiet() {
    w->Text6->setFocus();
    w->Text6->selectAll();
    // Typing over the selection replaces "1" with "2" in one edit, so the box is never empty and
    // never warns.
    QTest::keyClicks(w->Text6, "25");
    QCOMPARE(w->Text6->text(), "25");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestForm1PageBox::spinnerReplacesTypedNumber() {
    w->Text6->setText(QStringLiteral("5"));
    // The spinner keeps its own count: starting from 1 it shows 2, whatever was typed.
    clickArrow(true);
    QCOMPARE(w->Text6->text(), "2");
    clickArrow(true);
    QCOMPARE(w->Text6->text(), "3");
    // Typing does not move the spinner.
    w->Text6->setText(QStringLiteral("9"));
    // Lowering from 3 gives 2; the typed 9 plays no part.
    clickArrow(false);
    QCOMPARE(w->Text6->text(), "2");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestForm1PageBox::spinnerStopsAtOne() {
    w->Text6->setText(QStringLiteral("4"));
    // At 1 the lower arrow changes nothing, not even the typed text; the shown number is the
    // scroll value negated.
    clickArrow(false);
    QCOMPARE(w->Text6->text(), "4");
    QCOMPARE(-w->VScroll1->value(), 1);
}

void TestForm1PageBox::resetLeavesSpinner() {
    clickArrow(true);
    clickArrow(true);
    QCOMPARE(w->Text6->text(), "3");
    // csh2 resets the text to "1" but not the spinner, which goes on from 3 to 4.
    w->csh2();
    QCOMPARE(w->Text6->text(), "1");
    clickArrow(true);
    QCOMPARE(w->Text6->text(), "4");
}

QTEST_MAIN(TestForm1PageBox)
#include "tst_form1_pagebox.moc"
