/*
 * Checks buyingAdvice against a table. The good share of all rated records is shown to one
 * decimal, and bands at 98.0, 95.0 and 90.0 percent choose one of four texts. With no rated
 * records there is no value.
 */
#include "collect/Summary.h"

#include <QTest>

// The buying advice from the good-rating rate.
class TestSummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void advice_data();
    void advice();
};

void TestSummary::advice_data() {
    QTest::addColumn<qint64>("good");
    QTest::addColumn<qint64>("neutral");
    QTest::addColumn<qint64>("bad");
    QTest::addColumn<QString>("text"); // empty: no advice
    QTest::newRow("all good") << 10LL << 0LL << 0LL << "购买建议:好评率100.0%,可以放心购买";
    QTest::newRow("98.0 exactly") << 49LL << 1LL << 0LL << "购买建议:好评率98.0%,可以放心购买";
    // 1959 / 2000 is exactly 97.95 yet reads 98.0 with the top text, so the band is chosen from
    // the rounded figure.
    QTest::newRow("97.95 rounds up to 98.0")
        << 1959LL << 41LL << 0LL << "购买建议:好评率98.0%,可以放心购买";
    QTest::newRow("97.94 rounds down") << 9794LL << 206LL << 0LL << "购买建议:好评率97.9%,建议购买";
    QTest::newRow("1949 of 2000") << 1949LL << 0LL << 51LL << "购买建议:好评率97.5%,建议购买";
    QTest::newRow("95.0 exactly") << 19LL << 0LL << 1LL << "购买建议:好评率95.0%,建议购买";
    QTest::newRow("94.9") << 949LL << 51LL << 0LL << "购买建议:好评率94.9%,请谨慎购买";
    QTest::newRow("90.0 exactly") << 9LL << 1LL << 0LL << "购买建议:好评率90.0%,请谨慎购买";
    QTest::newRow("89.9") << 899LL << 0LL << 101LL << "购买建议:好评率89.9%,不建议购买";
    QTest::newRow("none good") << 0LL << 3LL << 4LL << "购买建议:好评率0.0%,不建议购买";
    QTest::newRow("no rated record") << 0LL << 0LL << 0LL << "";
}

void TestSummary::advice() {
    QFETCH(qint64, good);
    QFETCH(qint64, neutral);
    QFETCH(qint64, bad);
    QFETCH(QString, text);
    const std::optional<QString> advice = buyingAdvice(good, neutral, bad);
    QCOMPARE(advice.value_or(QString()), text);
    QCOMPARE(advice.has_value(), !text.isEmpty());
}

QTEST_APPLESS_MAIN(TestSummary)
#include "tst_summary.moc"
