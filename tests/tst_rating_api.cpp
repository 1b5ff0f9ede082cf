#include "collect/RatingApi.h"

#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using ratingapi::Answer;

Q_DECLARE_METATYPE(Answer::Kind)
Q_DECLARE_METATYPE(Grade)

// The signed rating API's rules: the sign, the address, and reading an answer.
class TestRatingApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sign_data();
    void sign();
    void tokenOf_data();
    void tokenOf();
    void pageAddress();
    void outsideTextStaysInItsValue();
    void retCodes_data();
    void retCodes();
    void ratingFields();
    void missingFields_data();
    void missingFields();
    void listEnd_data();
    void listEnd();
    void todaysAnswer();
    void notARatingList_data();
    void notARatingList();
    void newestFirst();
};

static const QString kData = QStringLiteral(
    "{\"showTrueCount\":false,\"auctionNumId\":\"520000000001\",\"pageNo\":1,\"pageSize\":20,"
    "\"rateType\":\"\",\"searchImpr\":\"-8\",\"orderType\":\"\",\"expression\":\"\","
    "\"rateSrc\":\"pc_rate_list\"}");

void TestRatingApi::sign_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("md5");
    // Every value here was computed with Python's hashlib.md5 over the UTF-8 of
    // token&t&appKey&data, not with this program's code.
    QTest::newRow("a page request") << "0a1b2c3d4e5f60718293a4b5c6d7e8f9" << qint64(1765600000000)
                                    << "12574478" << kData << "8c2ff50f517fb171021b8bf7b9bb1a86";
    QTest::newRow("no token yet") << "" << qint64(1765600000000) << "12574478"
                                  << "{}"
                                  << "b0f73c365d2cca631615f25af4931ba4";
    QTest::newRow("UTF-8 text") << "令牌" << qint64(1) << "k"
                                << "{\"a\":\"淘\"}"
                                << "47b5633910105366bf539a874ae382a8";
    QTest::newRow("empty parts keep their separators") << "" << qint64(0) << ""
                                                       << ""
                                                       << "5c2ce5bd064b24812566340a92e4a49b";
}

void TestRatingApi::sign() {
    QFETCH(QString, token);
    QFETCH(qint64, t);
    QFETCH(QString, appKey);
    QFETCH(QString, data);
    QFETCH(QString, md5);
    QCOMPARE(ratingapi::sign(token, t, appKey, data), md5);
}

void TestRatingApi::tokenOf_data() {
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("token");
    QTest::newRow("among others") << "t=1; _m_h5_tk=abc123_1765600000000; _m_h5_tk_enc=ff"
                                  << "abc123";
    QTest::newRow("first") << "_m_h5_tk=abc_1_2;x=y"
                           << "abc";
    QTest::newRow("no underscore") << "_m_h5_tk=abc"
                                   << "abc";
    QTest::newRow("only the check cookie") << "_m_h5_tk_enc=ff; t=1"
                                           << "";
    QTest::newRow("a longer name") << "x_m_h5_tk=abc_1"
                                   << "";
    QTest::newRow("none") << ""
                          << "";
}

void TestRatingApi::tokenOf() {
    QFETCH(QString, cookie);
    QFETCH(QString, token);
    QCOMPARE(ratingapi::tokenOf(cookie), token);
}

void TestRatingApi::pageAddress() {
    const QUrl url(ratingapi::pageAddress(u"h5api.m.taobao.com", u"520000000001", 3, 1765600000000,
                                          u"12574478", u"tok"));
    QCOMPARE(url.scheme(), "https");
    QCOMPARE(url.host(), "h5api.m.taobao.com");
    QCOMPARE(url.path(), "/h5/mtop.taobao.rate.detaillist.get/6.0/");
    const QUrlQuery query(url);
    const QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    QStringList keys;
    for (const auto& item : items)
        keys << item.first;
    QCOMPARE(keys, QStringList({"jsv", "appKey", "t", "sign", "api", "v", "type", "dataType",
                                "callback", "data"}));
    const QString data = query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    QCOMPARE(data, QString(kData).replace(QStringLiteral("\"pageNo\":1"),
                                          QStringLiteral("\"pageNo\":3")));
    QCOMPARE(query.queryItemValue(QStringLiteral("jsv")), "2.7.4");
    QCOMPARE(query.queryItemValue(QStringLiteral("appKey")), "12574478");
    QCOMPARE(query.queryItemValue(QStringLiteral("t")), "1765600000000");
    QCOMPARE(query.queryItemValue(QStringLiteral("api")), "mtop.taobao.rate.detaillist.get");
    QCOMPARE(query.queryItemValue(QStringLiteral("v")), "6.0");
    QCOMPARE(query.queryItemValue(QStringLiteral("type")), "jsonp");
    QCOMPARE(query.queryItemValue(QStringLiteral("dataType")), "jsonp");
    QCOMPARE(query.queryItemValue(QStringLiteral("callback")), "mtopjsonp1");
    QCOMPARE(query.queryItemValue(QStringLiteral("sign")),
             ratingapi::sign(u"tok", 1765600000000, u"12574478", data));
    // The data goes fully encoded, as the pages' own script sends it.
    QVERIFY(url.toString(QUrl::FullyEncoded).contains(u"data=%7B%22showTrueCount%22%3Afalse"));

    // A stand-in host for tests keeps plain http.
    QVERIFY(ratingapi::pageAddress(u"127.0.0.1:8080", u"1", 1, 1, u"k", u"")
                .startsWith(u"http://127.0.0.1:8080/h5/"));
}

void TestRatingApi::outsideTextStaysInItsValue() {
    // An item id or an app key from outside can neither add a key nor leave the JSON string.
    const QString itemId = QStringLiteral("1\",\"pageNo\":9&api=x#y");
    const QString appKey = QStringLiteral("k&v=1.0/../?");
    const QUrl url(
        ratingapi::pageAddress(u"h5api.m.taobao.com", itemId, 2, 5, appKey, QStringLiteral("t")));
    QCOMPARE(url.host(), "h5api.m.taobao.com");
    QCOMPARE(url.path(), "/h5/mtop.taobao.rate.detaillist.get/6.0/");
    QVERIFY(url.fragment().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 10);
    QCOMPARE(query.queryItemValue(QStringLiteral("api")), "mtop.taobao.rate.detaillist.get");
    QCOMPARE(query.queryItemValue(QStringLiteral("v")), "6.0");
    QCOMPARE(query.queryItemValue(QStringLiteral("appKey"), QUrl::FullyDecoded), appKey);
    const QString data = query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    QVERIFY(data.contains(u"\"auctionNumId\":\"1\\\",\\\"pageNo\\\":9&api=x#y\",\"pageNo\":2,"));
}

void TestRatingApi::retCodes_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Answer::Kind>("kind");
    QTest::addColumn<QString>("code");
    const auto wrapped = [](const QString& ret) -> QString {
        return QStringLiteral("mtopjsonp1({\"api\":\"mtop.taobao.rate.detaillist.get\","
                              "\"data\":{},\"ret\":[\"") +
               ret + QStringLiteral("\"],\"v\":\"6.0\"})");
    };
    using Kind = Answer::Kind;
    QTest::newRow("success") << wrapped("SUCCESS::调用成功") << Kind::Page << "SUCCESS";
    QTest::newRow("token empty") << wrapped("FAIL_SYS_TOKEN_EMPTY::令牌为空") << Kind::TokenFailure
                                 << "FAIL_SYS_TOKEN_EMPTY";
    QTest::newRow("token expired, as the service spells it")
        << wrapped("FAIL_SYS_TOKEN_EXOIRED::令牌过期") << Kind::TokenFailure
        << "FAIL_SYS_TOKEN_EXOIRED";
    QTest::newRow("session expired") << wrapped("FAIL_SYS_SESSION_EXPIRED::Session过期")
                                     << Kind::SessionExpired << "FAIL_SYS_SESSION_EXPIRED";
    QTest::newRow("robot check") << wrapped("RGV587_ERROR::SM::哎哟喂,被挤爆啦,请稍后重试")
                                 << Kind::Refused << "RGV587_ERROR";
    QTest::newRow("user validate")
        << wrapped("FAIL_SYS_USER_VALIDATE") << Kind::Refused << "FAIL_SYS_USER_VALIDATE";
    QTest::newRow("another failure") << wrapped("FAIL_SYS_ILLEGAL_ACCESS::非法请求")
                                     << Kind::NotUnderstood << "FAIL_SYS_ILLEGAL_ACCESS";
    QTest::newRow("the correct spelling is another code")
        << wrapped("FAIL_SYS_TOKEN_EXPIRED::令牌过期") << Kind::NotUnderstood
        << "FAIL_SYS_TOKEN_EXPIRED";
    QTest::newRow("a code that only starts like success")
        << wrapped("SUCCESSFUL::x") << Kind::NotUnderstood << "SUCCESSFUL";
    QTest::newRow("no ret") << "mtopjsonp1({\"data\":{\"rateList\":[]}})" << Kind::NotUnderstood
                            << "";
    QTest::newRow("success without data")
        << "mtopjsonp1({\"ret\":[\"SUCCESS::调用成功\"]})" << Kind::NotUnderstood << "SUCCESS";
    QTest::newRow("rateList not an array")
        << "mtopjsonp1({\"ret\":[\"SUCCESS::调用成功\"],\"data\":{\"rateList\":{}}})"
        << Kind::NotUnderstood << "SUCCESS";
    QTest::newRow("cut off") << wrapped("SUCCESS::调用成功").chopped(10) << Kind::NotUnderstood
                             << "";
    QTest::newRow("a login page") << "<html><title>登录</title></html>" << Kind::NotUnderstood
                                  << "";
}

void TestRatingApi::retCodes() {
    QFETCH(QString, answer);
    QFETCH(Answer::Kind, kind);
    QFETCH(QString, code);
    const Answer read = ratingapi::readAnswer(answer, QDate(2026, 12, 31));
    QCOMPARE(read.kind, kind);
    QCOMPARE(read.code, code);
}

static QString pageOf(const QString& ratings, const QString& more = {}) {
    return QStringLiteral("mtopjsonp1({\"ret\":[\"SUCCESS::调用成功\"],\"data\":{") + more +
           QStringLiteral("\"rateList\":[") + ratings + QStringLiteral("]}})");
}

void TestRatingApi::ratingFields() {
    const QString page = pageOf(QStringLiteral(
        R"({"userNick":"t**1","feedback":"很好&hellip;","rateType":"1","feedbackDate":"2026-11-10",)"
        R"("skuValueStr":"颜色分类:黑色;尺码:XL","appendedFeed":{"appendedFeedback":"追加好评"},)"
        R"("id":1234567890123456789,"userStar":"3"},)"
        R"({"userNick":"b","feedback":"一般","rateType":-1,"feedbackDate":"11.09",)"
        R"("skuMap":{"尺码":"L","颜色分类":"白色","套餐":"官方标配"},"id":"x-7","userStar":12})"));
    const Answer read = ratingapi::readAnswer(page, QDate(2026, 12, 31));
    QCOMPARE(read.kind, Answer::Kind::Page);
    QCOMPARE(read.ratings.size(), 2);
    const Rating& first = read.ratings[0];
    QCOMPARE(first.nickname, "t**1");
    QCOMPARE(first.comment, "很好&hellip;");
    QCOMPARE(first.grade, Grade::Good);
    QCOMPARE(first.dateText, "2026-11-10");
    QCOMPARE(first.date, QDate(2026, 11, 10));
    QCOMPARE(first.variant, "颜色分类:黑色;尺码:XL");
    QCOMPARE(first.followUp, "追加好评");
    QCOMPARE(first.id, "1234567890123456789");
    QCOMPARE(first.credit, "3");
    const Rating& second = read.ratings[1];
    QCOMPARE(second.grade, Grade::Bad);
    QCOMPARE(second.date, QDate(2026, 11, 9));
    // skuMap's values in the order the page writes them, not in key order.
    QCOMPARE(second.variant, "L;白色;官方标配");
    QCOMPARE(second.id, "x-7");
    QCOMPARE(second.credit, "12");
    QCOMPARE(second.followUp, QString());

    // A line break written raw inside a comment keeps the page order of skuMap too.
    const Answer raw = ratingapi::readAnswer(
        pageOf(QStringLiteral(R"({"feedback":"第一行)") + u'\n' + u'\t' +
               QStringLiteral(R"(第二行","skuMap":{"颜色分类":"白色","尺码":"L"},"id":"9"})")),
        QDate(2026, 12, 31));
    QCOMPARE(raw.kind, Answer::Kind::Page);
    QCOMPARE(raw.ratings.size(), 1);
    QCOMPARE(raw.ratings[0].comment, "第一行\n\t第二行");
    QCOMPARE(raw.ratings[0].variant, "白色;L");
}

void TestRatingApi::missingFields_data() {
    QTest::addColumn<QString>("left");  // the rating without one field
    QTest::addColumn<QString>("field"); // which field of Rating is then empty
    QTest::addColumn<Grade>("grade");
    const QString full = QStringLiteral(
        R"("userNick":"n","feedback":"c","rateType":"0","feedbackDate":"2026-01-02",)"
        R"("skuValueStr":"s","appendedFeed":{"appendedFeedback":"f"},"id":"7","userStar":"5")");
    const auto without = [&full](const QString& key) -> QString {
        QString out = full;
        const qsizetype at = out.indexOf(u'"' + key + u'"');
        qsizetype end = out.indexOf(u",\"", at + 1);
        if (key == u"appendedFeed")
            end = out.indexOf(u"},", at) + 1;
        return end < 0 ? out.left(at - 1) : out.remove(at, end - at + 1);
    };
    QTest::newRow("nothing missing") << full << "" << Grade::Neutral;
    QTest::newRow("userNick") << without("userNick") << "nickname" << Grade::Neutral;
    QTest::newRow("feedback") << without("feedback") << "comment" << Grade::Neutral;
    QTest::newRow("rateType") << without("rateType") << "" << Grade::None;
    QTest::newRow("feedbackDate") << without("feedbackDate") << "dateText" << Grade::Neutral;
    QTest::newRow("skuValueStr and skuMap")
        << without("skuValueStr") << "variant" << Grade::Neutral;
    QTest::newRow("appendedFeed") << without("appendedFeed") << "followUp" << Grade::Neutral;
    QTest::newRow("appendedFeedback")
        << QString(full).replace(QStringLiteral("appendedFeedback"), QStringLiteral("other"))
        << "followUp" << Grade::Neutral;
    QTest::newRow("id") << without("id") << "id" << Grade::Neutral;
    QTest::newRow("userStar") << without("userStar") << "credit" << Grade::Neutral;
    QTest::newRow("nulls") << QString(full).replace(QStringLiteral("\"userStar\":\"5\""),
                                                    QStringLiteral("\"userStar\":null"))
                           << "credit" << Grade::Neutral;
}

void TestRatingApi::missingFields() {
    QFETCH(QString, left);
    QFETCH(QString, field);
    QFETCH(Grade, grade);
    const Answer read = ratingapi::readAnswer(pageOf(u'{' + left + u'}'), QDate(2026, 12, 31));
    QCOMPARE(read.kind, Answer::Kind::Page);
    QCOMPARE(read.ratings.size(), 1);
    const Rating& r = read.ratings.first();
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("nickname"), r.nickname}, {QStringLiteral("comment"), r.comment},
        {QStringLiteral("dateText"), r.dateText}, {QStringLiteral("variant"), r.variant},
        {QStringLiteral("followUp"), r.followUp}, {QStringLiteral("id"), r.id},
        {QStringLiteral("credit"), r.credit}};
    // The one field is empty, every other keeps its value.
    for (const auto& [name, value] : fields)
        QCOMPARE(value.isEmpty(), name == field);
    QCOMPARE(r.grade, grade);
    QCOMPARE(r.date.isValid(), field != u"dateText");
}

void TestRatingApi::listEnd_data() {
    QTest::addColumn<int>("ratings");
    QTest::addColumn<QString>("more");
    QTest::addColumn<bool>("ended");
    QTest::newRow("a full page") << 20 << "" << false;
    QTest::newRow("a full page, hasNext true") << 20 << "\"hasNext\":true," << false;
    QTest::newRow("a full page, hasNext \"true\"") << 20 << "\"hasNext\":\"true\"," << false;
    QTest::newRow("hasNext false") << 20 << "\"hasNext\":false," << true;
    QTest::newRow("hasNext \"false\"") << 20 << "\"hasNext\":\"false\"," << true;
    // hasNext decides where the answer gives it; the page size only where it does not.
    QTest::newRow("shorter than a page, hasNext true") << 19 << "\"hasNext\":true," << false;
    QTest::newRow("shorter than a page") << 19 << "" << true;
    QTest::newRow("hasNext of another kind") << 19 << "\"hasNext\":\"maybe\"," << true;
    QTest::newRow("empty") << 0 << "" << true;
}

void TestRatingApi::listEnd() {
    QFETCH(int, ratings);
    QFETCH(QString, more);
    QFETCH(bool, ended);
    QStringList items;
    for (int i = 0; i < ratings; ++i)
        items << QStringLiteral("{\"id\":%1,\"userNick\":\"n\"}").arg(i);
    const Answer read = ratingapi::readAnswer(pageOf(items.join(u','), more), QDate(2026, 12, 31));
    QCOMPARE(read.kind, Answer::Kind::Page);
    QCOMPARE(read.ratings.size(), ratings);
    QCOMPARE(read.listEnded, ended);
    // Only an answer that says more follow names an early page.
    QCOMPARE(read.moreNamed, more.contains(u"true"));

    // A list left out altogether is an item without ratings.
    const Answer noList = ratingapi::readAnswer(
        u"mtopjsonp1({\"ret\":[\"SUCCESS::ok\"],\"data\":{}})", QDate(2026, 12, 31));
    QCOMPARE(noList.kind, Answer::Kind::Page);
    QVERIFY(noList.ratings.isEmpty() && noList.listEnded);
}

void TestRatingApi::todaysAnswer() {
    QFile file(QStringLiteral(VANTOR_FIXTURES "/rating_api/answer_today.jsonp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Masked nicknames with the flag that says who is anonymous, and quotes left unescaped.
    const Answer read =
        ratingapi::readAnswer(QString::fromUtf8(file.readAll()), QDate(2026, 12, 31));
    QCOMPARE(read.kind, Answer::Kind::Page);
    QCOMPARE(read.ratings.size(), 2);
    QCOMPARE(read.ratings[0].nickname, "寒***炙");
    QCOMPARE(read.ratings[0].anonymous, std::optional<bool>(false));
    QVERIFY(!isAnonymous(read.ratings[0]));
    QCOMPARE(read.ratings[0].comment, "很好,\"推荐\"");
    QCOMPARE(read.ratings[1].anonymous, std::optional<bool>(true));
    QVERIFY(isAnonymous(read.ratings[1]));
    QVERIFY(read.listEnded);
}

void TestRatingApi::notARatingList_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("fault");
    const auto page = [](const QString& list) -> QString {
        return QStringLiteral("mtopjsonp1({\"data\":{\"rateList\":[") + list +
               QStringLiteral("]},\"ret\":[\"SUCCESS::调用成功\"]})");
    };
    QTest::newRow("entries of other kinds") << page(R"(1,"x",null,[],{})") << "entry 1";
    QTest::newRow("an object without a rating's fields")
        << page(R"({"id":1,"userNick":"a"},{"x":1})") << "entry 2";
    QTest::newRow("another callback")
        << QStringLiteral("other1({\"data\":{},\"ret\":[\"SUCCESS::调用成功\"]})")
        << "not an answer to mtopjsonp1";
    QTest::newRow("a call inside a page")
        << QStringLiteral(
               "<script>mtopjsonp1({\"data\":{},\"ret\":[\"SUCCESS::调用成功\"]})</script>")
        << "not an answer to mtopjsonp1";
}

void TestRatingApi::notARatingList() {
    QFETCH(QString, answer);
    QFETCH(QString, fault);
    const Answer read = ratingapi::readAnswer(answer, QDate(2026, 12, 31));
    QCOMPARE(read.kind, Answer::Kind::NotUnderstood);
    QVERIFY(read.ratings.isEmpty());
    QVERIFY2(read.fault.startsWith(fault), qPrintable(read.fault));
    // The call asked for, with blanks, or a bare object, is read.
    for (const char* fine : {" mtopjsonp1 ({\"data\":{},\"ret\":[\"SUCCESS::ok\"]})",
                             "{\"data\":{},\"ret\":[\"SUCCESS::ok\"]}"})
        QCOMPARE(ratingapi::readAnswer(QString::fromUtf8(fine), QDate(2026, 12, 31)).kind,
                 Answer::Kind::Page);
}

void TestRatingApi::newestFirst() {
    // An only-new run asks for the newest first; any other run for the marketplace's own order.
    QVERIFY(ratingapi::dataText(u"1", 2, ratingapi::Order::NewestFirst)
                .contains(u"\"orderType\":\"feedbackdate\""));
    QVERIFY(ratingapi::dataText(u"1", 2).contains(u"\"orderType\":\"\""));
    const QUrl url(ratingapi::pageAddress(u"h5api.m.taobao.com", u"1", 2, 5, u"k", u"t",
                                          ratingapi::Order::NewestFirst));
    QVERIFY(QUrlQuery(url)
                .queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded)
                .contains(u"feedbackdate"));
}

QTEST_GUILESS_MAIN(TestRatingApi)
#include "tst_rating_api.moc"
