/*
 * Checks how rating pages are judged and read: ratingforms::readJsonList sorts a page into a list,
 * no ratings, not a list or a broken list, and ratingpage::read gives a reading with its records
 * and kind. Pages come from fixture files or from strings built inline, and each test checks the
 * kind and the fields of every Rating read. Some tests then pass the ratings to Collection.addPage
 * to check row order, row numbers, the leaving out of anonymous buyers, the counts and the joined
 * buyer names. Each data-driven test pairs a _data slot, which adds columns and rows, with a slot
 * that fetches them.
 */
#include "collect/Collection.h"
#include "collect/RatingForms.h"
#include "collect/RatingPage.h"

#include <QFile>
#include <QTest>

#include <optional>

using ratingforms::JsonPage;
using ratingforms::LastPage;

// QTest::addColumn and QFETCH need these enum types registered as metatypes, or the data tables
// cannot hold them.
Q_DECLARE_METATYPE(ratingforms::LastPage)
Q_DECLARE_METATYPE(Grade)
Q_DECLARE_METATYPE(ratingforms::JsonPage::Kind)
Q_DECLARE_METATYPE(ratingpage::Reading::Kind)

// Telling the JSON rating lists apart and reading them into rows.
class TestRatingForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notAJsonList_data();
    void notAJsonList();
    void looseKeysInAList();
    void taobaoList();
    void tmallList();
    void fieldText_data();
    void fieldText();
    void itemsThatAreNotObjects();
    void lastPage_data();
    void lastPage();
    void rowsOfAJsonList();
    void readingOfAPage_data();
    void readingOfAPage();
    void anonymityFlags_data();
    void anonymityFlags();
    void strayQuotes_data();
    void strayQuotes();
    void bracelessTmallList();
    void tmallCredit_data();
    void tmallCredit();
};

// A missing fixture stops the whole run; an empty page in its place would read as not a list and
// could let a test of that kind pass. The file is decoded as UTF-8.
static QString fixture(const char* name) {
    QFile file(QStringLiteral(VANTOR_FIXTURES "/rating_forms/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

// The list a page holds; none when it holds no list.
static std::optional<ratingforms::JsonList> listIn(QStringView page) {
    // Every test passes the same fixed date, so dates read from a page do not depend on the day
    // the test runs.
    JsonPage read = ratingforms::readJsonList(page, QDate(2026, 12, 31));
    // NoRatings, NotAList and Broken all give nullopt here, so a test's QVERIFY(list) fails for
    // any of them.
    if (read.kind != JsonPage::Kind::List)
        return std::nullopt;
    return std::move(read.list);
}

void TestRatingForms::notAJsonList_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<JsonPage::Kind>("kind");
    const auto none = JsonPage::Kind::NotAList;
    const auto broken = JsonPage::Kind::Broken;
    // A list whose comments are null in a page that parses means the seller has no ratings, which
    // is not the same as a page without a list.
    QTest::newRow("comments null")
        << "{\"maxPage\":0,\"comments\":null}" << JsonPage::Kind::NoRatings;
    // A comments key only makes a list when its value is an array.
    QTest::newRow("comments an object") << "{\"comments\":{\"a\":1}}" << none;
    QTest::newRow("rateList not an array") << "{\"rateDetail\":{\"rateList\":null}}" << none;
    QTest::newRow("error reply") << fixture("busy.json") << none;
    QTest::newRow("html page") << fixture("busy.html") << none;
    // A rateList nested under some key other than rateDetail is not taken as one of the JSON list
    // forms.
    QTest::newRow("loose key list")
        << "TB.detailRate = {\"rateListInfo\":{\"rateList\":[{\"displayUserNick\":\"a\"}]}}"
        << none;
    QTest::newRow("empty") << "" << none;
    // A list that begins and does not parse was cut off: never read by other keys.
    QTest::newRow("cut-off taobao list") << "jsonp1({\"comments\":[{\"content\":\"x\"}" << broken;
    QTest::newRow("cut-off tmall list")
        << "jsonp128({\"rateDetail\" : {\"rateList\":[{\"displayUserNick\":\"a\",\"rateCon"
        << broken;
    // A list key after the callback's opening parenthesis is enough to count as a begun list, even
    // with no brace before it.
    QTest::newRow("cut before any brace") << "jsonp1(\"comments\":[" << broken;
    // The extra comma makes the page fail to parse, so its null marker is not trusted: NotAList,
    // where the same marker gives NoRatings in a page that parses.
    QTest::newRow("garbled, comments null") << "{\"comments\":null,,}" << none;
}

void TestRatingForms::notAJsonList() {
    QFETCH(QString, page);
    QFETCH(JsonPage::Kind, kind);
    QCOMPARE(ratingforms::readJsonList(page, QDate(2026, 12, 31)).kind, kind);
}

void TestRatingForms::looseKeysInAList() {
    // Ratings of a list that carry the loose form's keys are read by them where they are given.
    const auto list = listIn(uR"({"rateDetail":{"rateList":[
        {"displayUserNick":"甲","rateContent":"好","rateResult":1,"dispalyRateSum":12,
         "tamllSweetLevel":3,"id":1},
        {"displayUserNick":"乙","rateContent":"差","rateResult":-1,"tamllSweetLevel":4,"id":2},
        {"displayUserNick":"丙","rateResult":null,"dispalyRateSum":null,"tamllSweetLevel":5}]}})");
    QVERIFY(list);
    // rateResult maps 1 to Good, -1 to Bad and null to None; credit comes from dispalyRateSum when
    // it has a value, and from tamllSweetLevel otherwise, so the second rating gives 4 and the
    // third gives 5.
    QCOMPARE(list->ratings.size(), 3);
    QCOMPARE(list->ratings[0].grade, Grade::Good);
    QCOMPARE(list->ratings[0].credit, "12");
    QCOMPARE(list->ratings[1].grade, Grade::Bad);
    QCOMPARE(list->ratings[1].credit, "4");
    QCOMPARE(list->ratings[2].grade, Grade::None);
    QCOMPARE(list->ratings[2].credit, "5");
    // In the list keyed by comments, the loose keys win over the list's own: displayUserNick b
    // over user.nick a, rateContent y over content x, rateResult 0 (Neutral) over rate, and
    // dispalyRateSum 8 over the user's rank 7.
    const auto taobao =
        listIn(uR"({"comments":[{"user":{"nick":"a","rank":7},"rate":"1","content":"x",
        "displayUserNick":"b","rateContent":"y","rateResult":0,"dispalyRateSum":8}]})");
    QVERIFY(taobao);
    const Rating& r = taobao->ratings.first();
    QCOMPARE(QStringList({r.nickname, r.comment, gradeWord(r.grade), r.credit}),
             QStringList({"b", "y", "中评", "8"}));
}

void TestRatingForms::taobaoList() {
    const auto list = listIn(fixture("taobao.jsonp"));
    QVERIFY(list);
    QCOMPARE(list->ratings.size(), 3);
    const Rating& first = list->ratings[0];
    QCOMPARE(first.nickname, "买家甲");
    QCOMPARE(first.comment, "质量很好,物流很快\n会回购");
    QCOMPARE(first.grade, Grade::Good);
    QCOMPARE(first.credit, "1234");
    QCOMPARE(first.dateText, "2026年11月10日 20:13");
    // The date is parsed from the dateText shown above it, and the dateText itself is kept as the
    // page gave it.
    QCOMPARE(first.date, QDate(2026, 11, 10));
    QCOMPARE(first.variant, "颜色分类:黑色;尺码:XL");
    QCOMPARE(first.followUp, "用了一个月还不错");
    QCOMPARE(first.id, "1300000000001");
    // A rating as text, a follow-up only in the list of follow-ups, a credit as text.
    QCOMPARE(list->ratings[1].grade, Grade::Neutral);
    QCOMPARE(list->ratings[1].followUp, "追评二");
    QCOMPARE(list->ratings[1].credit, "56");
    QCOMPARE(list->ratings[1].id, "1300000000002");
    QCOMPARE(list->ratings[2].grade, Grade::Bad);
    // Escaped quotes inside a comment come through as plain quote characters.
    QCOMPARE(list->ratings[2].comment, "差,\"很差\"");
    QCOMPARE(list->ratings[2].followUp, QString());
    QCOMPARE(list->ratings[2].variant, QString());
    QCOMPARE(list->lastPage, LastPage::Yes);
}

void TestRatingForms::tmallList() {
    const auto list = listIn(fixture("tmall.jsonp"));
    QVERIFY(list);
    QCOMPARE(list->ratings.size(), 2);
    const Rating& first = list->ratings[0];
    QCOMPARE(first.nickname, "t***1");
    QCOMPARE(first.comment, "很好用");
    // This form's ratings carry no grade, so the grade is None even though every other field is
    // filled.
    QCOMPARE(first.grade, Grade::None);
    QCOMPARE(first.credit, "3");
    // The date text is kept exactly as written, with no conversion to the other form's layout.
    QCOMPARE(first.dateText, "2026-11-10 20:13:05");
    QCOMPARE(first.variant, "净含量:50ml");
    QCOMPARE(first.followUp, "回购了");
    QCOMPARE(first.id, "31000000001");
    // A follow-up that is not an object gives none.
    QCOMPARE(list->ratings[1].followUp, QString());
    QCOMPARE(list->lastPage, LastPage::No);
}

// Each value is placed as the content of a single rating, which shows how any JSON value becomes a
// text field.
void TestRatingForms::fieldText_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("escapes") << R"("\u4e2d\"文\\\n\ud83d\ude00")"
                             << "中\"文\\\n😀";
    QTest::newRow("whole number") << "1234"
                                  << "1234";
    // A whole number written with a fraction or an exponent prints without them: 5.0 gives 5, 1e3
    // gives 1000.
    QTest::newRow("whole number written with a fraction") << "5.0"
                                                          << "5";
    QTest::newRow("exponent") << "1e3"
                              << "1000";
    QTest::newRow("fraction") << "2.5"
                              << "2.5";
    QTest::newRow("negative") << "-1"
                              << "-1";
    // Ratings are told apart by their ids: no digit of a whole number goes.
    QTest::newRow("beyond exact doubles") << "12345678901234567"
                                          << "12345678901234567";
    QTest::newRow("largest 64-bit") << "18446744073709551615"
                                    << "18446744073709551615";
    QTest::newRow("lowest 64-bit") << "-9223372036854775808"
                                   << "-9223372036854775808";
    QTest::newRow("many fraction digits") << "3.14159265"
                                          << "3.14159265";
    // A number written with an exponent goes through a double: 1.2345678901234567e17 comes out as
    // 123456789012345664, the whole value of the nearest double.
    QTest::newRow("large double") << "1.2345678901234567e17"
                                  << "123456789012345664";
    // A raw line break and tab inside a string, which strict JSON refuses, are accepted and kept
    // as they stand.
    QTest::newRow("line break and tab as they stand") << "\"a\nb\tc\\\\\""
                                                      << "a\nb\tc\\";
    // A lone high surrogate is kept as that code unit, not dropped or replaced.
    QTest::newRow("half a surrogate pair")
        << "\"x\\ud83dy\"" << QStringLiteral("x") + QChar(0xD83D) + u'y';
    // Above 64 bits a whole number falls back to the shortest double text, in exponent form.
    QTest::newRow("beyond any integer") << "123456789012345678901234567890"
                                        << "1.2345678901234568e+29";
    QTest::newRow("true") << "true"
                          << "true";
    // null, objects and arrays give an empty field, while true prints as the word true.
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
    const auto list = listIn(QString(QStringLiteral("{\n\t\"comments\": [{\"content\":") + json +
                                     QStringLiteral("}]\r\n}")));
    QVERIFY(list);
    QCOMPARE(list->ratings.size(), 1);
    QCOMPARE(list->ratings.first().comment, text);
}

void TestRatingForms::itemsThatAreNotObjects() {
    // Each item counts as a rating; one that is not an object has no fields.
    const auto list = listIn(u"{\"comments\":[1,{\"content\":\"a\",\"append\":\"x\","
                             u"\"appendList\":[{\"content\":\"b\"}]},null]}");
    QVERIFY(list);
    QCOMPARE(list->ratings.size(), 3);
    QCOMPARE(list->ratings[0].comment, QString());
    QCOMPARE(list->ratings[1].comment, "a");
    // When a follow-up is given both as append and as appendList, the entry in appendList wins: b,
    // not x.
    QCOMPARE(list->ratings[1].followUp, "b");
    QCOMPARE(list->ratings[2].nickname, QString());
}

void TestRatingForms::lastPage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<LastPage>("last");
    QTest::addColumn<qint64>("number");
    // Page 1 of maxPage 2 is not the last; the last page number is read from maxPage.
    QTest::newRow("taobao, before the last") << "{\"currentPageNum\":1,\"maxPage\":2,"
                                                "\"comments\":[{\"content\":\"x\"}]}"
                                             << LastPage::No << qint64(2);
    // Page numbers given as strings are read as numbers, and page 3 of 3 is the last.
    QTest::newRow("taobao, page numbers as text") << "{\"currentPageNum\":\"3\",\"maxPage\":\"3\","
                                                     "\"comments\":[{\"content\":\"x\"}]}"
                                                  << LastPage::Yes << qint64(3);
    QTest::newRow("taobao, past the last, empty")
        << fixture("taobao_empty.json") << LastPage::Yes << qint64(3);
    // With no page numbers the last page is Unknown and its number is 0.
    QTest::newRow("taobao, no page numbers")
        << "{\"comments\":[{\"content\":\"x\"}]}" << LastPage::Unknown << qint64(0);
    // A maxPage below 1 gives last page number 0 and marks the page as the last.
    QTest::newRow("taobao, a last page below 1")
        << "{\"currentPageNum\":1,\"maxPage\":-4,\"comments\":[{\"content\":\"x\"}]}"
        << LastPage::Yes << qint64(0);
    QTest::newRow("tmall, on the last")
        << "{\"rateDetail\":{\"paginator\":{\"page\":4,\"lastPage\":4},\"rateList\":[{}]}}"
        << LastPage::Yes << qint64(4);
    // An empty rateList marks the last page even on page 1 of 4, while the number still comes from
    // the paginator.
    QTest::newRow("tmall, empty list")
        << "{\"rateDetail\":{\"paginator\":{\"page\":1,\"lastPage\":4},\"rateList\":[]}}"
        << LastPage::Yes << qint64(4);
}

void TestRatingForms::lastPage() {
    QFETCH(QString, page);
    QFETCH(LastPage, last);
    QFETCH(qint64, number);
    const auto list = listIn(page);
    QVERIFY(list);
    QCOMPARE(list->lastPage, last);
    QCOMPARE(list->lastPageNumber, number);
}

void TestRatingForms::rowsOfAJsonList() {
    const auto list = listIn(fixture("taobao.jsonp"));
    QVERIFY(list);
    // The same three ratings are added once with anonymous buyers listed and once without, each
    // time into a new Collection.
    for (const bool listAnonymous : {true, false}) {
        Collection collection;
        collection.addPage(1, list->ratings, listAnonymous);
        // The page's last rating on top as row 1; an anonymous buyer's row goes when asked,
        // leaving its number out, while the counts and the names keep it.
        QStringList numbers;
        for (qsizetype row = 0; row < collection.rowCount(); ++row)
            numbers << QString::number(collection.rowNumber(row));
        // Without anonymous buyers the second rating's row is left out and the numbers skip 2, so
        // each row keeps its place in the page.
        QCOMPARE(numbers, listAnonymous ? QStringList({"1", "2", "3"}) : QStringList({"1", "3"}));
        // Rows run in reverse page order: row 0 holds the page's third rating and the last row
        // holds its first.
        const Rating& top = collection.row(0);
        const Rating& bottom = collection.row(collection.rowCount() - 1);
        QCOMPARE(top.nickname, "买家丙");
        QCOMPARE(top.grade, Grade::Bad);
        QCOMPARE(bottom.grade, Grade::Good);
        QCOMPARE(bottom.followUp, "用了一个月还不错");
        QCOMPARE(bottom.id, "1300000000001");
        // Every buyer's name is preceded by CR LF, the anonymous one among them, whether its row
        // is listed or not.
        QCOMPARE(collection.buyerNames(), "\r\n买家甲\r\nb***2\r\n买家丙");
        // The counts of good, neutral and bad include the rating whose row was left out.
        QCOMPARE(QList<qint64>({collection.good(), collection.neutral(), collection.bad()}),
                 QList<qint64>({1, 1, 1}));
    }
}

void TestRatingForms::readingOfAPage_data() {
    using Kind = ratingpage::Reading::Kind;
    QTest::addColumn<QString>("page");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<bool>("refusal");
    // Refusal markers quoted inside a comment do not count once the page reads as records.
    QTest::newRow("a comment quotes a refusal page")
        << R"(jsonp({"comments":[{"content":"x5secdata rgv587_flag _____tmd_____"}]}))"
        << Kind::Records << qint64(1) << false;
    // An empty list carrying a refusal marker still reads as records, and isRefusal reports it.
    QTest::newRow("empty list with a refusal marker")
        << R"({"comments":[],"url":"x5secdata"})" << Kind::Records << qint64(0) << true;
    // A reply with no list and a refusal flag is not understood and is reported as a refusal.
    QTest::newRow("refusal reply") << R"({"rgv587_flag":"sm","url":"https://sec.example/"})"
                                   << Kind::NotUnderstood << qint64(0) << true;
    // A comments key set to null inside a rating is not the no-ratings marker; only the list's own
    // key counts.
    QTest::newRow("null inside a rating of a list")
        << R"({"comments":[{"content":"a","comments":null}]})" << Kind::Records << qint64(1)
        << false;
    QTest::newRow("null inside a tmall rating")
        << R"({"rateDetail":{"rateList":[{"displayUserNick":"a","x":{"comments":null}}]}})"
        << Kind::Records << qint64(1) << false;
    QTest::newRow("list's own comments null")
        << R"({"maxPage":0,"comments":null})" << Kind::NoRatings << qint64(0) << false;
    // In a loose list the null marker anywhere in the page gives NoRatings and drops the record it
    // holds.
    QTest::newRow("loose list with the null marker")
        << R"(TB.detailRate = {"rateList":[{"displayUserNick":"a"}],"x":{"comments":null}})"
        << Kind::NoRatings << qint64(0) << false;
    // A broken list stays not understood: loose keys do not rescue its first, complete record.
    QTest::newRow("cut-off list with loose keys")
        << R"(jsonp128({"rateDetail":{"rateList":[{"displayUserNick":"a","rateContent":"x"},)"
           R"({"displayUserNick":"b","rateCon)"
        << Kind::NotUnderstood << qint64(0) << false;
    // A list that is not JSON is read key by key, giving one record for each displayUserNick.
    QTest::newRow("loose list") << R"(x = {"rateList":[{"displayUserNick":"a"},)"
                                   R"({"displayUserNick":"b"}]})"
                                << Kind::Records << qint64(2) << false;
    QTest::newRow("error page") << fixture("busy.html") << Kind::NotUnderstood << qint64(0)
                                << false;
    // Record keys without the buyer's, which starts each record: no rating to list.
    QTest::newRow("loose keys without the buyer's")
        << R"(x = {"rateList":[{"rateContent":"a","dispalyRateSum":3,"rateResult":1}]})"
        << Kind::NotUnderstood << qint64(0) << false;
}

void TestRatingForms::readingOfAPage() {
    QFETCH(QString, page);
    QFETCH(ratingpage::Reading::Kind, kind);
    QFETCH(qint64, records);
    QFETCH(bool, refusal);
    const ratingpage::Reading reading = ratingpage::read(page, QDate(2026, 12, 31));
    QCOMPARE(reading.kind, kind);
    QCOMPARE(reading.ratings.size(), records);
    // isRefusal judges the page together with its reading, so the same marker counts differently
    // by kind and by record count.
    QCOMPARE(ratingpage::isRefusal(page, reading), refusal);
}

void TestRatingForms::anonymityFlags_data() {
    QTest::addColumn<QString>("page");
    // Per rating: "n" named by its flag, "a" anonymous by its flag, "-" no flag.
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("listed");
    // Today every nickname is masked: the flag, on the user or on the rating, decides.
    QTest::newRow("taobao, today")
        << fixture("taobao_today.jsonp") << "nan-" << QStringList({"买家丁", "t**0", "寒***炙"});
    QTest::newRow("tmall, today, a flag as text")
        << fixture("tmall_today.jsonp") << "nan" << QStringList({"t**0", "寒***炙"});
    // Without a flag the stars still tell.
    QTest::newRow("tmall, no flags") << fixture("tmall.jsonp") << "--" << QStringList({"天猫买家"});
    // An anony value other than the ones read as a flag gives no flag; the stars in the nickname
    // then leave the buyer out.
    QTest::newRow("a flag of another kind")
        << R"({"comments":[{"user":{"nick":"a**1","anony":2}}]})"
        << "-" << QStringList();
}

void TestRatingForms::anonymityFlags() {
    QFETCH(QString, page);
    QFETCH(QString, flags);
    QFETCH(QStringList, listed);
    const auto list = listIn(page);
    QVERIFY(list);
    QString read;
    for (const Rating& r : list->ratings)
        read += !r.anonymous ? u'-' : *r.anonymous ? u'a' : u'n';
    QCOMPARE(read, flags);
    Collection collection;
    // Passing false leaves anonymous buyers out of the rows, so names holds only the listed ones.
    collection.addPage(1, list->ratings, false);
    QStringList names;
    for (qsizetype row = 0; row < collection.rowCount(); ++row)
        names << collection.row(row).nickname;
    QCOMPARE(names, listed);
    // Every buyer is counted and named, listed or not.
    QCOMPARE(collection.buyerNames().count(u"\r\n"), list->ratings.size());
}

void TestRatingForms::strayQuotes_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<JsonPage::Kind>("kind");
    QTest::addColumn<QStringList>("comments");
    // Quotes left unescaped inside a value are kept when the value goes on after them.
    QTest::newRow("taobao, a seller's reply and comments")
        << fixture("taobao_quotes.jsonp") << JsonPage::Kind::List
        << QStringList({"衣服收到了,\"很满意\"", "尺码\"偏小\"，建议拍大"});
    // A quote followed by blanks and then a comma does not close the value; the closing quote is
    // the one right before the comma, so the trailing blank stays in the comment.
    QTest::newRow("tmall, blanks before the comma")
        << R"(jsonp1({"rateDetail":{"rateList":[{"rateContent":"说"好" ","id":1}]}}))"
        << JsonPage::Kind::List << QStringList({"说\"好\" "});
    // Stray quotes and a raw line break together still give one comment.
    QTest::newRow("quotes and a raw line break")
        << "{\"comments\":[{\"content\":\"a\"b\"\nc\"}]}" << JsonPage::Kind::List
        << QStringList({"a\"b\"\nc"});
    // Cut off before its end, a list stays not understood, quotes or none.
    QTest::newRow("cut off after a stray quote")
        << R"(jsonp1({"comments":[{"content":"好"的"},{"content":"x)" << JsonPage::Kind::Broken
        << QStringList();
    QTest::newRow("cut off inside a value")
        << R"(jsonp1({"comments":[{"content":"好"的"}],"maxPage":")" << JsonPage::Kind::Broken
        << QStringList();
    // A quote before a comma closes its value: what follows cannot be read.
    QTest::newRow("a quote before a comma inside a value")
        << R"({"comments":[{"content":"说"好",不错"}]})" << JsonPage::Kind::Broken << QStringList();
}

void TestRatingForms::strayQuotes() {
    QFETCH(QString, page);
    QFETCH(JsonPage::Kind, kind);
    QFETCH(QStringList, comments);
    const JsonPage read = ratingforms::readJsonList(page, QDate(2026, 12, 31));
    QCOMPARE(read.kind, kind);
    QStringList got;
    for (const Rating& r : read.list.ratings)
        got << r.comment;
    QCOMPARE(got, comments);
}

void TestRatingForms::bracelessTmallList() {
    // Tmall's list as it was once sent: its "rateDetail" member without the outer braces.
    const QString page = fixture("tmall_braceless.txt");
    const ratingpage::Reading reading = ratingpage::read(page, QDate(2026, 12, 31));
    // ratingpage::read still finds the two ratings, their credits, the flag and the paging in this
    // page.
    QCOMPARE(reading.kind, ratingpage::Reading::Kind::Records);
    QCOMPARE(reading.ratings.size(), 2);
    QCOMPARE(reading.ratings[0].id, "241234567890");
    QCOMPARE(reading.ratings[0].credit, "210");
    QCOMPARE(reading.ratings[0].nickname, "天猫买家");
    QCOMPARE(reading.ratings[0].anonymous, std::optional<bool>(false));
    QCOMPARE(reading.ratings[1].id, "241234567891");
    QCOMPARE(reading.ratings[1].credit, "2");
    QCOMPARE(reading.ratings[1].followUp, "用了一周还行");
    QCOMPARE(reading.lastPage, LastPage::No);
    QCOMPARE(reading.lastPageNumber, 4);
    // Cut off, it is not understood, as a list with its braces would be.
    QCOMPARE(ratingforms::readJsonList(page.first(page.size() / 2), QDate(2026, 12, 31)).kind,
             JsonPage::Kind::Broken);
}

void TestRatingForms::tmallCredit_data() {
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("credit");
    // displayRateSum, a number or its text, is preferred to the level; a null sum falls back to
    // the level.
    QTest::newRow("points and a level") << R"("displayRateSum":350,"tamllSweetLevel":2)"
                                        << "350";
    QTest::newRow("points as text") << R"("tamllSweetLevel":2,"displayRateSum":"350")"
                                    << "350";
    QTest::newRow("a level only") << R"("tamllSweetLevel":2)"
                                  << "2";
    QTest::newRow("points null") << R"("displayRateSum":null,"tamllSweetLevel":2)"
                                 << "2";
    // The loose form's key, with its own spelling, gives the same number.
    QTest::newRow("the loose form's points") << R"("dispalyRateSum":350,"tamllSweetLevel":2)"
                                             << "350";
}

void TestRatingForms::tmallCredit() {
    QFETCH(QString, rating);
    QFETCH(QString, credit);
    // The fields are wrapped as the only rating of a rateDetail list.
    const QString page =
        QStringLiteral("{\"rateDetail\":{\"rateList\":[{") + rating + QStringLiteral("}]}}");
    const auto list = listIn(page);
    QVERIFY(list);
    QCOMPARE(list->ratings.first().credit, credit);
}

// The tests need no QApplication, so the runner builds none.
QTEST_APPLESS_MAIN(TestRatingForms)
#include "tst_rating_forms.moc"
