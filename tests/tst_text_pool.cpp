/*
 * Tests the text pool and the sharing of repeated rating texts. A TextPool built with a limit
 * gives texts places in the order they are added. Once full, add returns -1, and find returns -1
 * for any text the pool does not hold. at() returns the added string itself, sharing its
 * characters. SharedTexts::share makes equal texts in different ratings use one copy.
 */
#include "core/SharedTexts.h"
#include "core/TextPool.h"

#include <QTest>

class TestTextPool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptTextsAreFound_data();
    void keptTextsAreFound();
    void keptTextSharesItsCharacters();
    void ratingsShareTheirRepeatedTexts();
};

void TestTextPool::keptTextsAreFound_data() {
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("texts");
    QTest::newRow("room for all, grown many times") << 100000 << 5000;
    // With a limit of ten, the first ten texts get places 0 to 9 and the rest get -1; later finds
    // of those rejected texts still give -1.
    QTest::newRow("full after the first ten") << 10 << 200;
    QTest::newRow("room for one") << 1 << 3;
}

void TestTextPool::keptTextsAreFound() {
    QFETCH(int, most);
    QFETCH(int, texts);
    TextPool pool(most);
    for (int i = 0; i < texts; ++i) {
        const QString text = QString::number(i);
        QCOMPARE(pool.find(text), -1);
        QCOMPARE(pool.add(text), i < most ? i : -1);
    }
    // Each kept text at its place, the others still unknown.
    for (int i = 0; i < texts; ++i) {
        const QString text = QString::number(i);
        QCOMPARE(pool.find(text), i < most ? i : -1);
        if (i < most)
            QCOMPARE(pool.at(i), text);
    }
    QCOMPARE(pool.find(u"x"), -1);
    QCOMPARE(pool.find(u""), -1);
}

void TestTextPool::keptTextSharesItsCharacters() {
    TextPool pool(4);
    const QString text = QStringLiteral("评价方未及时做出评价,系统默认好评!");
    QCOMPARE(pool.find(text), -1);
    const qsizetype place = pool.add(text);
    QCOMPARE(pool.at(place).constData(), text.constData());
    // A separately made copy with the same characters is found at the same place.
    QCOMPARE(pool.find(QStringView(text).toString()), place);
}

void TestTextPool::ratingsShareTheirRepeatedTexts() {
    // Each text made anew, as a read from the library makes it.
    const auto made = [](const QString& comment) {
        Rating r;
        r.dateText = QStringView(u"2026-11-10").toString();
        r.credit = QString::number(12);
        r.variant = QStringView(u"颜色:黑").toString();
        r.comment = comment;
        r.nickname = QStringView(u"t***9").toString();
        return r;
    };
    SharedTexts texts;
    Rating first = made(QStringLiteral("好"));
    Rating second = made(QStringLiteral("差"));
    texts.share(first);
    texts.share(second);
    // Pointers to members walk the four fields that are equal in both ratings; equal data pointers
    // show that they now share one copy.
    for (const auto field :
         {&Rating::dateText, &Rating::credit, &Rating::variant, &Rating::nickname})
        QCOMPARE((second.*field).constData(), (first.*field).constData());
    // Texts that differ keep their own.
    QCOMPARE(second.comment, QStringLiteral("差"));
    QCOMPARE(first.comment, QStringLiteral("好"));
}

QTEST_APPLESS_MAIN(TestTextPool)
#include "tst_text_pool.moc"
