#include "shell/ScreenFit.h"

#include <QtTest>

class TestWindowScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fittedSize_data();
    void fittedSize();
    void fittedPlace_data();
    void fittedPlace();
};

// A laptop of 1366x768 at 125 %: 1093x614 logical, less a taskbar of 40.
static const QRect Laptop(0, 0, 1093, 574);
static const QMargins Frame(4, 30, 4, 4);

void TestWindowScreen::fittedSize_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("fits whole") << QSize(777, 500) << Laptop << QSize(777, 500);
    QTest::newRow("too tall") << QSize(777, 626) << Laptop << QSize(777, 540);
    QTest::newRow("too wide and tall") << QSize(1240, 860) << Laptop << QSize(1085, 540);
    QTest::newRow("exactly fits with frame") << QSize(1085, 540) << Laptop << QSize(1085, 540);
    QTest::newRow("screen smaller than a frame")
        << QSize(300, 200) << QRect(0, 0, 6, 20) << QSize(1, 1);
}

void TestWindowScreen::fittedSize() {
    QFETCH(QSize, wanted);
    QFETCH(QRect, available);
    QFETCH(QSize, fitted);
    QCOMPARE(screenfit::fittedSize(wanted, Frame, available), fitted);
}

void TestWindowScreen::fittedPlace_data() {
    QTest::addColumn<QRect>("content");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("inside stays") << QRect(100, 100, 400, 300) << Laptop
                                  << QRect(100, 100, 400, 300);
    QTest::newRow("title bar above the top")
        << QRect(158, -26, 777, 540) << Laptop << QRect(158, 30, 777, 540);
    QTest::newRow("bottom below the screen")
        << QRect(100, 200, 777, 540) << Laptop << QRect(100, 30, 777, 540);
    QTest::newRow("off the right and left")
        << QRect(900, 40, 400, 300) << Laptop << QRect(689, 40, 400, 300);
    QTest::newRow("second screen to the right")
        << QRect(1000, 100, 400, 300) << QRect(1093, 0, 1920, 1040) << QRect(1097, 100, 400, 300);
    // Larger than the screen: the title bar and the left edge stay reachable.
    QTest::newRow("larger than the screen")
        << QRect(-50, -50, 1200, 700) << Laptop << QRect(4, 30, 1200, 700);
}

void TestWindowScreen::fittedPlace() {
    QFETCH(QRect, content);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(screenfit::fittedPlace(content, Frame, available), placed);
}

QTEST_MAIN(TestWindowScreen)
#include "tst_window_screen.moc"
