/*
 * Checks how the main window is sized and placed to fit a screen's available area, first through
 * the pure helpers and then on a real window. `fittedSize` shrinks a wanted content size so that
 * the content plus its frame margins fits the area. `fittedPlace` moves a content rectangle so
 * that its framed outline lies inside the area. `mainWindowFits` sizes a built window with
 * `fitInto` and checks that only the list gives up height. The last test checks the window against
 * the screen it actually opens on.
 */
#include "MainWindowControls.h"
#include "WindowMarket.h"
#include "shell/MainWindow.h"
#include "shell/ScreenFit.h"

#include <QScreen>
#include <QtTest>

class TestWindowScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fittedSize_data();
    void fittedSize();
    void fittedPlace_data();
    void fittedPlace();
    void mainWindowFits_data();
    void mainWindowFits();
    void mainWindowFitsItsScreen();
};

// A laptop of 1366x768 at 125 %: 1093x614 logical, less a taskbar of 40.
static const QRect Laptop(0, 0, 1093, 574);
// Frame margins around the content: 4 at the left, right and bottom, and 30 above, so the framed
// outline is 8 wider and 34 taller than the content.
static const QMargins Frame(4, 30, 4, 4);

void TestWindowScreen::fittedSize_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("fitted");
    // Against Laptop the content may be at most 1093-8 = 1085 wide and 574-34 = 540 tall, so
    // 777x500 passes unchanged.
    QTest::newRow("fits whole") << QSize(777, 500) << Laptop << QSize(777, 500);
    QTest::newRow("too tall") << QSize(777, 626) << Laptop << QSize(777, 540);
    // Each side is clamped on its own: 1240 becomes 1085 and 860 becomes 540.
    QTest::newRow("too wide and tall") << QSize(1240, 860) << Laptop << QSize(1085, 540);
    QTest::newRow("exactly fits with frame") << QSize(1085, 540) << Laptop << QSize(1085, 540);
    // 6-8 and 20-34 are negative, so the size is held at 1x1 instead of going to zero or below.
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
    // A content top of -26 puts the frame top at -56, so the content moves down to y 30, where the
    // frame top meets the area's top of 0.
    QTest::newRow("title bar above the top")
        << QRect(158, -26, 777, 540) << Laptop << QRect(158, 30, 777, 540);
    // The frame bottom would be 200+540+4 = 744, past 574, so y becomes 574-4-540 = 30.
    QTest::newRow("bottom below the screen")
        << QRect(100, 200, 777, 540) << Laptop << QRect(100, 30, 777, 540);
    // The frame right edge would be 900+400+4 = 1304, so x becomes 1093-4-400 = 689.
    QTest::newRow("off the right and left")
        << QRect(900, 40, 400, 300) << Laptop << QRect(689, 40, 400, 300);
    // The area starts at x 1093, and the frame's left edge at 996 lies outside it, so x becomes
    // 1093+4 = 1097.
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

void TestWindowScreen::mainWindowFits_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("cut");
    QTest::newRow("laptop at 125 %") << Laptop << true;
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 728) << false;
    QTest::newRow("1920x1080 at 150 %") << QRect(0, 0, 1280, 680) << false;
    // The framed design height is 626+34 = 660. That exceeds 574 and 500, so those rows cut; 728
    // and 680 both hold it.
    QTest::newRow("second screen, short") << QRect(1920, 100, 1366, 500) << true;
}

// Too small a screen cuts the list, never the title bar, the buttons or the status bar.
void TestWindowScreen::mainWindowFits() {
    QFETCH(QRect, available);
    QFETCH(bool, cut);
    // Each row builds its own market and window, so no state carries over between rows.
    WindowMarket market;
    QVERIFY(market.start());
    MainWindow w(*market.fetcher);
    MainWindowControls ui(w);
    // Geometry is taken before the window is shown or fitted, as the laid-out design to compare
    // against.
    const QSize design = w.size();
    const QRect list = ui.listView->geometry();
    const QRect collect = ui.collectButton->geometry();
    auto* statusBar = w.findChild<QWidget*>(QStringLiteral("S1"));
    auto* summary = w.findChild<QWidget*>(QStringLiteral("Frame3"));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.fitInto(available);
    // The outer rectangle is the client geometry plus the frame margins the platform reports,
    // which is what has to lie inside the area.
    const QRect outer = w.geometry().marginsAdded(screenfit::frameMargins(&w));
    QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(outer.x())
                                                       .arg(outer.y())
                                                       .arg(outer.width())
                                                       .arg(outer.height())));
    // The window changes size only when the framed design does not fit.
    QCOMPARE(w.size() != design, cut);
    // Resizable only when cut, and never past the size it is laid out for.
    QCOMPARE(w.minimumSize() != w.maximumSize(), cut);
    QCOMPARE(w.maximumSize(), design);
    const QSize lost = design - w.size();
    // All height lost by the window comes out of the list view alone.
    QCOMPARE(ui.listView->height(), list.height() - lost.height());
    QCOMPARE(ui.collectButton->geometry(), collect);
    // bottom() is y+height-1, so the status bar reaches the window's last pixel row.
    QCOMPARE(statusBar->geometry().bottom(), w.height() - 1);
    QVERIFY(summary->geometry().top() > ui.listView->geometry().bottom());
    QVERIFY(summary->parentWidget()->rect().contains(summary->geometry()));

    // Made taller again by the user, the list takes the room back.
    if (cut) {
        w.resize(w.width(), design.height());
        // Back at full height the list regains its height, but any width lost in the cut stays
        // lost.
        QCOMPARE(ui.listView->geometry(), list.adjusted(0, 0, -lost.width(), 0));
    }
}

void TestWindowScreen::mainWindowFitsItsScreen() {
    WindowMarket market;
    QVERIFY(market.start());
    MainWindow w(*market.fetcher);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect available = w.screen()->availableGeometry();
    // Checks the window against the available geometry of the screen it actually landed on, with
    // no area forced.
    QVERIFY(available.contains(w.geometry().marginsAdded(screenfit::frameMargins(&w))));
}

QTEST_MAIN(TestWindowScreen)
#include "tst_window_screen.moc"
