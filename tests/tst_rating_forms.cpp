#include "collect/Harvest.h"
#include "collect/RatingForms.h"

#include <QFile>
#include <QTest>

using ratingforms::Form;
using ratingforms::LastPage;

Q_DECLARE_METATYPE(ratingforms::LastPage)
Q_DECLARE_METATYPE(ratingforms::Form)

// Telling the JSON rating lists apart and reading them into rows.
class TestRatingForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notAJsonList_data();
    void notAJsonList();
    void taobaoList();
    void tmallList();
    void fieldText_data();
    void fieldText();
    void itemsThatAreNotObjects();
    void lastPage_data();
    void lastPage();
    void rowsOfAJsonList();
};

static QString fixture(const char* name) {
    QFile file(QStringLiteral(VANTOR_FIXTURES "/rating_forms/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

void TestRatingForms::notAJsonList_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("comments null") << "{\"maxPage\":0,\"comments\":null}";
    QTest::newRow("comments an object") << "{\"comments\":{\"a\":1}}";
    QTest::newRow("rateList not an array") << "{\"rateDetail\":{\"rateList\":null}}";
    QTest::newRow("error reply") << fixture("busy.json");
    QTest::newRow("html page") << fixture("busy.html");
    QTest::newRow("broken json") << "jsonp1({\"comments\":[{\"content\":\"x\"}";
    QTest::newRow("loose key list")
        << "TB.detailRate = {\"rateListInfo\":{\"rateList\":[{\"displayUserNick\":\"a\"}]}}";
    QTest::newRow("empty") << "";
}

void TestRatingForms::notAJsonList() {
    QFETCH(QString, page);
    QVERIFY(!ratingforms::readJsonList(page));
}

void TestRatingForms::taobaoList() {
    const auto list = ratingforms::readJsonList(fixture("taobao.jsonp"));
    QVERIFY(list);
    QCOMPARE(list->form, Form::TaobaoJson);
    QCOMPARE(list->ratings.size(), 3);
    const ratingforms::Rating& first = list->ratings[0];
    QCOMPARE(first.nick, "买家甲");
    QCOMPARE(first.comment, "质量很好,物流很快\n会回购");
    QCOMPARE(first.rating, "1");
    QCOMPARE(first.credit, "1234");
    QCOMPARE(first.date, "2026年11月10日 20:13");
    QCOMPARE(first.variant, "颜色分类:黑色;尺码:XL");
    QCOMPARE(first.followUp, "用了一个月还不错");
    QCOMPARE(first.id, "1300000000001");
    // A rating as text, a follow-up only in the list of follow-ups, a credit as text.
    QCOMPARE(list->ratings[1].rating, "0");
    QCOMPARE(list->ratings[1].followUp, "追评二");
    QCOMPARE(list->ratings[1].credit, "56");
    QCOMPARE(list->ratings[1].id, "1300000000002");
    QCOMPARE(list->ratings[2].rating, "-1");
    QCOMPARE(list->ratings[2].comment, "差,\"很差\"");
    QCOMPARE(list->ratings[2].followUp, QString());
    QCOMPARE(list->ratings[2].variant, QString());
    QCOMPARE(list->lastPage, LastPage::Yes);
}

void TestRatingForms::tmallList() {
    const auto list = ratingforms::readJsonList(fixture("tmall.jsonp"));
    QVERIFY(list);
    QCOMPARE(list->form, Form::TmallJson);
    QCOMPARE(list->ratings.size(), 2);
    const ratingforms::Rating& first = list->ratings[0];
    QCOMPARE(first.nick, "t***1");
    QCOMPARE(first.comment, "很好用");
    QCOMPARE(first.rating, QString());
    QCOMPARE(first.credit, "3");
    QCOMPARE(first.date, "2026-11-10 20:13:05");
    QCOMPARE(first.variant, "净含量:50ml");
    QCOMPARE(first.followUp, "回购了");
    QCOMPARE(first.id, "31000000001");
    // A follow-up that is not an object gives none.
    QCOMPARE(list->ratings[1].followUp, QString());
    QCOMPARE(list->lastPage, LastPage::No);
}

void TestRatingForms::fieldText_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("escapes") << R"("\u4e2d\"文\\\n\ud83d\ude00")"
                             << "中\"文\\\n😀";
    QTest::newRow("whole number") << "1234"
                                  << "1234";
    QTest::newRow("whole number written with a fraction") << "5.0"
                                                          << "5";
    QTest::newRow("exponent") << "1e3"
                              << "1000";
    QTest::newRow("fraction") << "2.5"
                              << "2.5";
    QTest::newRow("negative") << "-1"
                              << "-1";
    QTest::newRow("beyond exact doubles") << "12345678901234567"
                                          << "1.23457e+16";
    QTest::newRow("beyond 64 bits") << "18446744073709551615"
                                    << "1.84467e+19";
    QTest::newRow("lowest 64-bit") << "-9223372036854775808"
                                   << "-9.22337e+18";
    QTest::newRow("line break and tab as they stand") << "\"a\nb\tc\\\\\""
                                                      << "a\nb\tc\\";
    QTest::newRow("half a surrogate pair")
        << "\"x\\ud83dy\"" << QStringLiteral("x") + QChar(0xD83D) + u'y';
    QTest::newRow("beyond any integer") << "123456789012345678901234567890"
                                        << "1.23457e+29";
    QTest::newRow("true") << "true"
                          << "true";
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("object") << R"({"a":1})"
                            << "";
    QTest::newRow("array") << "[1]"
                           << "";
}

void TestRatingForms::fieldText() {
    QFETCH(QString, json);
    QFETCH(QString, text);
    // Line breaks outside the strings, as a pretty-printed page has them.
    const auto list = ratingforms::readJsonList(
        QStringLiteral("{\n\t\"comments\": [{\"content\":") + json + QStringLiteral("}]\r\n}"));
    QVERIFY(list);
    QCOMPARE(list->ratings.size(), 1);
    QCOMPARE(list->ratings.first().comment, text);
}

void TestRatingForms::itemsThatAreNotObjects() {
    // Each item counts as a rating; one that is not an object has no fields.
    const auto list =
        ratingforms::readJsonList(u"{\"comments\":[1,{\"content\":\"a\",\"append\":\"x\","
                                  u"\"appendList\":[{\"content\":\"b\"}]},null]}");
    QVERIFY(list);
    QCOMPARE(list->ratings.size(), 3);
    QCOMPARE(list->ratings[0].comment, QString());
    QCOMPARE(list->ratings[1].comment, "a");
    QCOMPARE(list->ratings[1].followUp, "b");
    QCOMPARE(list->ratings[2].nick, QString());
}

void TestRatingForms::lastPage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<LastPage>("last");
    QTest::addColumn<qint64>("number");
    QTest::newRow("taobao, before the last") << "{\"currentPageNum\":1,\"maxPage\":2,"
                                                "\"comments\":[{\"content\":\"x\"}]}"
                                             << LastPage::No << qint64(2);
    QTest::newRow("taobao, page numbers as text") << "{\"currentPageNum\":\"3\",\"maxPage\":\"3\","
                                                     "\"comments\":[{\"content\":\"x\"}]}"
                                                  << LastPage::Yes << qint64(3);
    QTest::newRow("taobao, past the last, empty")
        << fixture("taobao_empty.json") << LastPage::Yes << qint64(3);
    QTest::newRow("taobao, no page numbers")
        << "{\"comments\":[{\"content\":\"x\"}]}" << LastPage::Unknown << qint64(0);
    QTest::newRow("taobao, a last page below 1")
        << "{\"currentPageNum\":1,\"maxPage\":-4,\"comments\":[{\"content\":\"x\"}]}"
        << LastPage::Yes << qint64(0);
    QTest::newRow("tmall, on the last")
        << "{\"rateDetail\":{\"paginator\":{\"page\":4,\"lastPage\":4},\"rateList\":[{}]}}"
        << LastPage::Yes << qint64(4);
    QTest::newRow("tmall, empty list")
        << "{\"rateDetail\":{\"paginator\":{\"page\":1,\"lastPage\":4},\"rateList\":[]}}"
        << LastPage::Yes << qint64(4);
}

void TestRatingForms::lastPage() {
    QFETCH(QString, page);
    QFETCH(LastPage, last);
    QFETCH(qint64, number);
    const auto list = ratingforms::readJsonList(page);
    QVERIFY(list);
    QCOMPARE(list->lastPage, last);
    QCOMPARE(list->lastPageNumber, number);
}

void TestRatingForms::rowsOfAJsonList() {
    const auto list = ratingforms::readJsonList(fixture("taobao.jsonp"));
    QVERIFY(list);
    for (const auto anonymous : {harvest::Anonymous::Keep, harvest::Anonymous::Drop}) {
        const harvest::Outcome out = harvest::harvestRatings(list->ratings, anonymous);
        // The page's last rating on top as row 1; an anonymous buyer's row goes when asked,
        // leaving its number out, while the counts and the names keep it.
        QStringList numbers, nicks;
        for (const ResultRow& row : out.rows) {
            numbers << row.number();
            nicks << row.cell(ResultList::Nickname);
        }
        const bool drop = anonymous == harvest::Anonymous::Drop;
        QCOMPARE(numbers, drop ? QStringList({"1", "3"}) : QStringList({"1", "2", "3"}));
        QCOMPARE(nicks.first(), "买家丙");
        QCOMPARE(out.rows.last().cell(ResultList::Rating), "好评");
        QCOMPARE(out.rows.last().followUp, "用了一个月还不错");
        QCOMPARE(out.rows.last().id, "1300000000001");
        QCOMPARE(out.rows.first().cell(ResultList::Rating), "差评");
        QCOMPARE(out.buyerNames, "\r\n买家甲\r\nb***2\r\n买家丙");
        QCOMPARE(out.good, 1);
        QCOMPARE(out.neutral, 1);
        QCOMPARE(out.bad, 1);
    }
}

QTEST_APPLESS_MAIN(TestRatingForms)
#include "tst_rating_forms.moc"
