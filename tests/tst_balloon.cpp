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
    std::unique_ptr<Class1> balloon;
};

void TestBalloon::init() {
    parent = std::make_unique<QWidget>();
    parent->resize(200, 100);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    balloon = std::make_unique<Class1>();
    balloon->ParentControl(parent.get());
}

void TestBalloon::cleanup() {
    balloon.reset();
    parent.reset();
}

void TestBalloon::hover(QPoint at) {
    QTest::mouseMove(parent.get(), at);
}

void TestBalloon::showsTitleAndTextWhenTheMouseRests() {
    balloon->ToolTipTitle(QStringLiteral("用户：甲"));
    balloon->ToolTipText(QStringLiteral("第一行\r\n第二行"));
    balloon->Create();
    BalloonTip* tip = balloon->TipWindow();
    QVERIFY(tip);
    QVERIFY(!tip->isVisible());
    hover({50, 50});
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->title->text(), "用户：甲");
    QCOMPARE(tip->text->text(), "第一行\n第二行");
}

void TestBalloon::nothingBeforeCreate() {
    balloon->ToolTipTitle(QStringLiteral("t"));
    balloon->ToolTipText(QStringLiteral("x"));
    QVERIFY(!balloon->TipWindow());
    QVERIFY(parent->findChildren<BalloonTip*>().isEmpty());
}

void TestBalloon::createTwiceLeavesOneTip() {
    balloon->Create();
    balloon->ToolTipText(QStringLiteral("second"));
    balloon->Create();
    const QList<BalloonTip*> tips = parent->findChildren<BalloonTip*>();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first(), balloon->TipWindow());
    QCOMPARE(tips.first()->text->text(), "second");
}

void TestBalloon::toolAreaMeasuredAtCreate() {
    balloon->ToolTipText(QStringLiteral("x"));
    balloon->Create();
    parent->resize(400, 100);
    hover({300, 50});
    QTest::qWait(800);
    QVERIFY(!balloon->TipWindow()->isVisible());
    hover({150, 50});
    QTRY_VERIFY(balloon->TipWindow()->isVisible());
}

void TestBalloon::titleAfterCreateChangesShowingBalloon() {
    balloon->ToolTipTitle(QStringLiteral("old"));
    balloon->Create();
    hover({20, 20});
    QTRY_VERIFY(balloon->TipWindow()->isVisible());
    balloon->ToolTipTitle(QStringLiteral("new"));
    QVERIFY(balloon->TipWindow()->isVisible());
    QCOMPARE(balloon->TipWindow()->title->text(), "new");
}

QTEST_MAIN(TestBalloon)
#include "tst_balloon.moc"
