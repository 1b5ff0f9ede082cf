/*
 * Tests a balloon tooltip bound to a plain parent widget, with a fresh exposed 200×100 parent and
 * a new balloon for every test. The tooltip window exists only after create(). It appears when the
 * mouse rests inside the area measured at that moment, and it takes later title changes while it
 * shows.
 */
#include "shell/Balloon.h"

#include <QLabel>
#include <QTest>

#include <memory>

// The balloon tooltip over a plain parent control.
class TestBalloon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTitleAndTextWhenTheMouseRests();
    void nothingBeforeCreate();
    void createTwiceLeavesOneTip();
    void toolAreaMeasuredAtCreate();
    void titleAfterCreateChangesShowingBalloon();

private:
    void hover(QPoint at);

    std::unique_ptr<QWidget> parent;
    std::unique_ptr<BalloonTip> balloon;
};

void TestBalloon::init() {
    parent = std::make_unique<QWidget>();
    parent->resize(200, 100);
    parent->show();
    // Mouse moves sent by hover() reach the widget only once it is mapped, so each test waits for
    // exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    balloon = std::make_unique<BalloonTip>();
    balloon->setParentControl(parent.get());
}

void TestBalloon::cleanup() {
    // The balloon goes first, while the parent it was bound to still exists.
    balloon.reset();
    parent.reset();
}

void TestBalloon::hover(QPoint at) {
    QTest::mouseMove(parent.get(), at);
}

void TestBalloon::showsTitleAndTextWhenTheMouseRests() {
    balloon->setTitle(QStringLiteral("用户：甲"));
    balloon->setText(QStringLiteral("第一行\r\n第二行"));
    balloon->create();
    BalloonWindow* tip = balloon->window();
    QVERIFY(tip);
    QVERIFY(!tip->isVisible());
    hover({50, 50});
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->titleLabel->text(), "用户：甲");
    // The CRLF given to setText comes back as a single newline in the label.
    QCOMPARE(tip->textLabel->text(), "第一行\n第二行");
}

void TestBalloon::nothingBeforeCreate() {
    balloon->setTitle(QStringLiteral("t"));
    balloon->setText(QStringLiteral("x"));
    QVERIFY(!balloon->window());
    // The tooltip window is made a child of the parent, so an empty child list shows that nothing
    // was made.
    QVERIFY(parent->findChildren<BalloonWindow*>().isEmpty());
}

void TestBalloon::createTwiceLeavesOneTip() {
    balloon->create();
    balloon->setText(QStringLiteral("second"));
    balloon->create();
    const QList<BalloonWindow*> tips = parent->findChildren<BalloonWindow*>();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first(), balloon->window());
    QCOMPARE(tips.first()->textLabel->text(), "second");
}

void TestBalloon::toolAreaMeasuredAtCreate() {
    balloon->setText(QStringLiteral("x"));
    balloon->create();
    parent->resize(400, 100);
    hover({300, 50});
    // At create the parent was 200 wide, so x=300 stays outside the measured area after the
    // resize; 800 ms of rest still brings no tip.
    QTest::qWait(800);
    QVERIFY(!balloon->window()->isVisible());
    hover({150, 50});
    QTRY_VERIFY(balloon->window()->isVisible());
}

void TestBalloon::titleAfterCreateChangesShowingBalloon() {
    balloon->setTitle(QStringLiteral("old"));
    balloon->create();
    hover({20, 20});
    QTRY_VERIFY(balloon->window()->isVisible());
    balloon->setTitle(QStringLiteral("new"));
    QVERIFY(balloon->window()->isVisible());
    QCOMPARE(balloon->window()->titleLabel->text(), "new");
}

QTEST_MAIN(TestBalloon)
#include "tst_balloon.moc"
