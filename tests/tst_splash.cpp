/*
 * Drives SplashWindow against a temporary program directory through its load state, timed fade-in,
 * corner mask, hint label, and the fade-out that a click or key starts, which ends with the splash
 * deleted and one MainWindow shown. init builds and shows a fresh splash for every test and hooks
 * both fade timers, found by object name, to record the alpha after each tick. cleanup deletes any
 * main windows and then the splash, and fails the test if a message box was raised or a launch was
 * asked for. The recorders are made before the splash and dropped after it, so they are in place
 * for all the splash does.
 */
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/Launcher.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/Splash.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

// The splash window: loading, fading in and out, and the hand-over to the main window.
class TestSplash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadState();
    void fadeInWithoutClick();
    void clickFadesOutAndHandsOver_data();
    void clickFadesOutAndHandsOver();
    void keysFadeOutAndHandOver_data();
    void keysFadeOutAndHandOver();
    void roundedOnEveryActivation();
    void enterHintNearTheFoot();
    void unwritableAppDirIsSilent();

private:
    // Opacities set by each tick of the timer, noted after its handler ran.
    QList<int> recordTicks(QTimer* timer);
    QList<MainWindow*> mainWindows() const;

    // One fetcher, built from the environment's hosts, is given to every splash the tests create.
    fetch::Fetcher fetcher{hosts::fromEnvironment()};
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<MessageBox::Recorder> boxes;
    std::unique_ptr<Launcher::Recorder> launches;
    // The QPointer goes null when the splash deletes itself after handing over, and the hand-over
    // tests wait on exactly that.
    QPointer<SplashWindow> splash;
    // Both helpers assume the splash is still alive and find the timers by object name, so
    // renaming a timer in SplashWindow breaks them.
    QTimer* fadeInTimer() const { return splash->findChild<QTimer*>(QStringLiteral("Timer1")); }
    QTimer* fadeOutTimer() const { return splash->findChild<QTimer*>(QStringLiteral("Timer2")); }
    std::shared_ptr<QList<int>> fadeIn, fadeOut;
};

void TestSplash::init() {
    appDir = std::make_unique<QTemporaryDir>();
    QVERIFY(appDir->isValid());
    boxes = std::make_unique<MessageBox::Recorder>();
    launches = std::make_unique<Launcher::Recorder>();
    splash = new SplashWindow(appDir->path(), fetcher);
    fadeIn = std::make_shared<QList<int>>();
    fadeOut = std::make_shared<QList<int>>();
    // The splash is the context object, so these recorders disconnect when it is deleted.
    connect(fadeInTimer(), &QTimer::timeout, splash, [this] { *fadeIn << splash->alpha(); });
    connect(fadeOutTimer(), &QTimer::timeout, splash, [this] { *fadeOut << splash->alpha(); });
    splash->show();
}

// Main windows go before the splash. Any message box or launch recorded during the test fails it
// here.
void TestSplash::cleanup() {
    for (MainWindow* w : mainWindows())
        delete w;
    delete splash.data();
    QVERIFY(boxes->boxes.isEmpty());
    QVERIFY(launches->calls.isEmpty());
    // The recorders are dropped after the windows, and the directory last, once nothing can still
    // write into it.
    launches.reset();
    boxes.reset();
    appDir.reset();
}

QList<MainWindow*> TestSplash::mainWindows() const {
    QList<MainWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<MainWindow*>(w))
            out << f;
    return out;
}

// Gives eighteen evenly spaced values: steps(0, 15) runs 0, 15, …, 255, and steps(255, -15) runs
// back down to 0, since 17 × 15 = 255.
static QList<int> steps(int from, int by) {
    QList<int> out;
    for (int i = 0; i < 18; ++i)
        out << from + i * by;
    return out;
}

// The splash must start transparent and centred on its screen, with the fade-in running, the
// fade-out idle and both timers at 50 ms. It must also have copied the bundled sound into the
// program directory byte for byte.
void TestSplash::loadState() {
    QCOMPARE(splash->objectName(), "Form2");
    QCOMPARE(splash->size(), QSize(599, 393));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash->geometry().center(), splash->screen()->availableGeometry().center());
    QCOMPARE(splash->alpha(), 0);
    QCOMPARE(splash->windowOpacity(), 0.0);
    QVERIFY(fadeInTimer()->isActive());
    QCOMPARE(fadeInTimer()->interval(), 50);
    QVERIFY(!fadeOutTimer()->isActive());
    QCOMPARE(fadeOutTimer()->interval(), 50);

    QFile written(appDir->filePath(QStringLiteral("mavro.mp3")));
    QFile sound(QStringLiteral(":/support/mavro.mp3"));
    QVERIFY(written.open(QIODevice::ReadOnly) && sound.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), sound.readAll());
}

void TestSplash::fadeInWithoutClick() {
    // Without input the fade-in runs all eighteen ticks, about 0.9 s at 50 ms, then stops at full
    // opacity.
    QTRY_VERIFY(!fadeInTimer()->isActive());
    QCOMPARE(*fadeIn, steps(0, 15));
    QCOMPARE(splash->windowOpacity(), 1.0);
    // Fully opaque, waiting: nothing fades out and no main window opens.
    QVERIFY(!fadeOutTimer()->isActive());
    QVERIFY(mainWindows().isEmpty());
    QVERIFY(splash->isVisible());
}

void TestSplash::clickFadesOutAndHandsOver_data() {
    QTest::addColumn<int>("fadeInSteps");      // fade-in steps before the click
    QTest::addColumn<int>("secondClickAfter"); // fade-out steps before a second click; -1: none
    QTest::addColumn<bool>("onHint");          // the clicks land on the hint's text
    // The rows cover a click once fully opaque, a click mid fade-in after four ticks (alpha 45), a
    // second click during the fade-out, and a click on the hint label, which must still start the
    // hand-over.
    QTest::newRow("after the fade-in") << 18 << -1 << false;
    QTest::newRow("during the fade-in") << 4 << -1 << false;
    QTest::newRow("second click during the fade-out") << 18 << 5 << false;
    QTest::newRow("on the hint") << 18 << -1 << true;
}

void TestSplash::clickFadesOutAndHandsOver() {
    QFETCH(int, fadeInSteps);
    QFETCH(int, secondClickAfter);
    QFETCH(bool, onHint);
    // Clicked where a user would: through the window, onto whatever is under the pointer.
    const QPoint at =
        onHint ? splash->findChild<QLabel*>(QStringLiteral("enterHint"))->geometry().center()
               : QPoint(300, 200);
    const auto click = [this, at] {
        QTest::mouseClick(splash->windowHandle(), Qt::LeftButton, {}, at);
    };
    // Clicks land right after the wanted tick, however late the test gets to run.
    bool fadeInRunsOn = true;
    connect(fadeInTimer(), &QTimer::timeout, splash, [&] {
        if (fadeIn->size() == fadeInSteps) {
            click();
            // Read inside the same tick, right after the click, to show the click stopped the
            // fade-in at once.
            fadeInRunsOn = fadeInTimer()->isActive();
        }
    });
    int stepBefore = -1, stepAfter = -1;
    // Reading fadeOutStep on both sides of the second click shows that click neither resets nor
    // advances the fade-out.
    connect(fadeOutTimer(), &QTimer::timeout, splash, [&] {
        if (fadeOut->size() == secondClickAfter) {
            stepBefore = splash->fadeOutStep();
            click();
            stepAfter = splash->fadeOutStep();
        }
    });
    QTRY_COMPARE(fadeIn->size(), fadeInSteps);
    QVERIFY(!fadeInRunsOn);
    QVERIFY(fadeOutTimer()->isActive());
    // The alpha still holds the last fade-in value, so the click alone makes no jump in opacity.
    QCOMPARE(splash->alpha(), fadeIn->last());

    QTRY_VERIFY(splash.isNull());
    QCOMPARE(fadeIn->size(), fadeInSteps);
    // In every row the fade-out records 255 down to 0 in eighteen ticks, even after a fade-in
    // stopped at 45, and no fade-in tick follows the click.
    QCOMPARE(*fadeOut, steps(255, -15));
    QCOMPARE(stepAfter, stepBefore);
    const QList<MainWindow*> windows = mainWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
}

void TestSplash::keysFadeOutAndHandOver_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("handsOver");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    QTest::newRow("another key") << int(Qt::Key_A) << false;
}

// Return, keypad Enter, Space and Escape all start the fade-out and hand over. Any other key
// leaves the splash waiting once the fade-in ends.
void TestSplash::keysFadeOutAndHandOver() {
    // The key reaches the splash as the active window, as a user's would.
    QFETCH(int, key);
    QFETCH(bool, handsOver);
    // The test waits for activation so the key reaches the splash as the focused window.
    splash->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(splash));
    QTest::keyClick(splash->windowHandle(), Qt::Key(key));
    if (!handsOver) {
        // Waiting for the fade-in to end gives a late fade-out time to start before the checks.
        QTRY_VERIFY(!fadeInTimer()->isActive());
        QVERIFY(!fadeOutTimer()->isActive());
        QVERIFY(mainWindows().isEmpty());
        return;
    }
    QVERIFY(fadeOutTimer()->isActive());
    QTRY_VERIFY(splash.isNull());
    QCOMPARE(*fadeOut, steps(255, -15));
    QCOMPARE(mainWindows().size(), 1);
}

// Each round clears the mask and sends an activation, so the mask must be rebuilt on every
// activation, not only once. The window is 599 × 393. Centre and edge midpoints stay inside, while
// the two outer corners and (5, 5) are cut. With (12, 12) still inside, a circular corner has a
// radius between about 17 and 41 pixels.
void TestSplash::roundedOnEveryActivation() {
    for (int round = 0; round < 2; ++round) {
        splash->clearMask();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(splash, &activate);
        const QRegion mask = splash->mask();
        QVERIFY(mask.contains(QPoint(299, 196)));
        QVERIFY(mask.contains(QPoint(0, 196)));
        QVERIFY(mask.contains(QPoint(299, 0)));
        QVERIFY(mask.contains(QPoint(598, 196)));
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(598, 392)));
        QVERIFY(!mask.contains(QPoint(5, 5)));
        QVERIFY(mask.contains(QPoint(12, 12)));
    }
}

// Relative luminance of an sRGB colour, as contrast ratios are reckoned.
static double luminance(QRgb rgb) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        // Undoes the sRGB curve for each channel, which is linear below 0.03928. White then gives
        // 1 and black 0.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

// The text box's top must be at or below 393 × 3 / 4 = 294 in integer arithmetic. Its line height
// must be at most 393 / 16 = 24 pixels, and its font at least 12 pixels.
void TestSplash::enterHintNearTheFoot() {
    auto* hint = splash->findChild<QLabel*>(QStringLiteral("enterHint"));
    QVERIFY(hint);
    QCOMPARE(hint->text(), "点击任意处进入");
    QVERIFY(hint->isVisible());

    // Whole, in the lowest quarter, and inside the rounded corners.
    const QFontMetrics metrics(hint->font());
    // Centres a box as wide as the text's advance and as tall as a line inside the label, as
    // AlignCenter would, to estimate where the letters fall.
    const QRect text = QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter,
        QSize(metrics.horizontalAdvance(hint->text()), metrics.height()), hint->geometry());
    QVERIFY(hint->geometry().contains(text));
    QVERIFY2(text.top() >= splash->height() * 3 / 4, qPrintable(QString::number(text.top())));
    QEvent activate(QEvent::WindowActivate);
    // The mask is built on activation, so an activation is sent before the text box is tested
    // against it.
    QApplication::sendEvent(splash, &activate);
    QCOMPARE(splash->mask().intersected(text), QRegion(text));

    // Small beside the picture's lettering, yet of a size to read.
    QVERIFY2(QFontInfo(hint->font()).pixelSize() >= 12 && metrics.height() <= splash->height() / 16,
             qPrintable(QString::number(metrics.height())));
    // Its letters stand out from the picture under them as readable text must (4.5 : 1).
    const QImage shown = splash->grab(text).toImage();
    double darkest = 1, lightest = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const double l = luminance(shown.pixel(x, y));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    }
    // The 0.05 terms keep black from dividing by zero; white on black gives 1.05 / 0.05 = 21.
    QVERIFY2((lightest + 0.05) / (darkest + 0.05) >= 4.5,
             qPrintable(QStringLiteral("%1 / %2").arg(lightest).arg(darkest)));
}

// Puts a plain one-byte file where the program directory should be. The splash must still start
// its fade-in and leave the byte untouched, and cleanup checks that no message box appeared.
void TestSplash::unwritableAppDirIsSilent() {
    const QString notADir = appDir->filePath(QStringLiteral("program"));
    QFile plain(notADir);
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("x") == 1);
    plain.close();

    QPointer<SplashWindow> other = new SplashWindow(notADir, fetcher);
    QVERIFY(other->findChild<QTimer*>("Timer1")->isActive());
    QCOMPARE(other->alpha(), 0);
    QCOMPARE(QFileInfo(notADir).size(), 1);
    delete other.data();
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
