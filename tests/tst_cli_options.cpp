/*
 * Tests the checks on page options. A single page is a whole number from 1 to 99999, with
 * surrounding blanks allowed, and its refusal quotes the text as given and names that range. A
 * range is written A-B or A-, an empty last part meaning to the end. parsePageRange and
 * pageRangeRefusal must agree: a value exactly when the refusal is empty.
 */
#include "cli/Options.h"

#include <QTest>

// The collector's page options: the pages it takes, and a refusal that names the page at fault.
class TestCliOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void page_data();
    void page();
    void pages_data();
    void pages();
};

void TestCliOptions::page_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("first page") << "1" << true;
    QTest::newRow("highest page") << "99999" << true;
    QTest::newRow("blanks, as the page box takes them") << " 7 " << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("decimals") << "2.5" << false;
    QTest::newRow("past the highest page") << "100000" << false;
    QTest::newRow("negative") << "-3" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCliOptions::page() {
    QFETCH(QString, text);
    QFETCH(bool, taken);
    const QString refusal = pageRefusal(text);
    // An empty refusal is what marks the page as taken.
    QCOMPARE(refusal.isEmpty(), taken);
    if (!taken) {
        QVERIFY2(refusal.contains(u'"' + text + u'"'), qPrintable(refusal));
        QVERIFY2(refusal.contains(u"from 1 to 99999"), qPrintable(refusal));
    }
}

void TestCliOptions::pages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("first"); // 0: refused
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QString>("named"); // what the refusal says
    // An open end comes back as last 0.
    QTest::newRow("to the end") << "1-" << qint64(1) << qint64(0) << "";
    QTest::newRow("two to five") << "2-5" << qint64(2) << qint64(5) << "";
    QTest::newRow("one page") << "5-5" << qint64(5) << qint64(5) << "";
    QTest::newRow("up to the highest page") << "1-99999" << qint64(1) << qint64(99999) << "";
    QTest::newRow("first page zero") << "0-" << qint64(0) << qint64(0) << "page \"0\"";
    QTest::newRow("first past the highest")
        << "100000-" << qint64(0) << qint64(0) << "page \"100000\"";
    QTest::newRow("last past the highest")
        << "1-100000" << qint64(0) << qint64(0) << "page \"100000\"";
    QTest::newRow("decimals") << "2.5-" << qint64(0) << qint64(0) << "page \"2.5\"";
    QTest::newRow("letters") << "a-" << qint64(0) << qint64(0) << "page \"a\"";
    // With nothing before the dash, the first page is the empty string, and the refusal quotes it
    // as such.
    QTest::newRow("no first page") << "-5" << qint64(0) << qint64(0) << "page \"\"";
    // When the last page comes before the first, the refusal names both pages, the later one
    // first.
    QTest::newRow("last before first")
        << "3-2" << qint64(0) << qint64(0) << "page 2 comes before page 3";
    // No dash and two dashes both get the refusal that shows the two accepted forms.
    QTest::newRow("no dash") << "2" << qint64(0) << qint64(0) << "write A-B or A-";
    QTest::newRow("two dashes") << "1-2-3" << qint64(0) << qint64(0) << "write A-B or A-";
}

void TestCliOptions::pages() {
    QFETCH(QString, text);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(QString, named);
    const std::optional<PageRange> range = parsePageRange(text);
    const QString refusal = pageRangeRefusal(text);
    // A first of 0 in the data marks a refusal, so both the parsed value and the refusal text are
    // checked against it.
    QCOMPARE(range.has_value(), first != 0);
    QCOMPARE(refusal.isEmpty(), first != 0);
    if (range) {
        QCOMPARE(range->first, first);
        QCOMPARE(range->last, last);
        return;
    }
    QVERIFY2(refusal.contains(named), qPrintable(refusal));
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
