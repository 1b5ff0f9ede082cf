#include "collect/CollectionRun.h"
#include "collect/RatingApi.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "tools/SampleMarket.h"

#include <QSet>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Kind = RunEnd::Kind;

Q_DECLARE_METATYPE(RunEnd::Kind)

// Runs that read the ratings through the signed rating API of the sample marketplace: the
// token handshake, every way such a run ends, and where the session goes.
class TestApiRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void handshakeThenPages();
    void refreshedSessionServesTheNextRun();
    void everyPage();
    void ends_data();
    void ends();
    void overPages_data();
    void overPages();
    void refusalKeepsTheRows();
    void titleWithoutItemPage();
    void pagesSourceUnchanged();
    void sessionStaysWithItsHosts();

private:
    CollectionRun::Request apiRequest(const QString& id,
                                      const QByteArray& cookie = kSession) const {
        CollectionRun::Request request{link(id), 1, false, QString()};
        request.source = RatingSource::Api;
        request.cookie = cookie;
        return request;
    }
    QString link(const QString& id) const {
        return QStringLiteral("http://%1/item.htm?id=%2").arg(host, id);
    }
    // Runs `request` into a new collection through `through` (else the test's fetcher) and
    // waits for its end; false when none came in time.
    bool run(const CollectionRun::Request& request, fetch::Fetcher* through = nullptr);
    // The rating API requests the marketplace received, in order.
    QList<SampleMarket::Request> apiRequests() const;

    static inline const QByteArray kSession = "t=secret; cookie2=s2";

    SampleMarket market;
    QString host;
    std::unique_ptr<fetch::Fetcher> fetcher;
    Collection collection;
    std::optional<RunEnd> end;
    std::optional<Item> read;
    QList<QByteArray> refreshed; // what sessionRefreshed() reported
    QList<QByteArray> replaced;  // the sessions those took the place of
    QString address;             // the last rating address asked for
};

void TestApiRun::initTestCase() {
    const quint16 port = market.start();
    QVERIFY(port != 0);
    host = QStringLiteral("127.0.0.1:%1").arg(port);
    market.downgradeHost = QStringLiteral("localhost:%1").arg(port);
    hosts::Hosts sample;
    sample.taobao = sample.rate = sample.api = host;
    fetcher = std::make_unique<fetch::Fetcher>(sample);
    fetcher->setTimeLimit(2s);
    SampleItem elsewhere;
    elsewhere.id = QStringLiteral("690000000001");
    elsewhere.sellerId = QStringLiteral("2200000001");
    elsewhere.title = QStringLiteral("评价接口 转到别处");
    elsewhere.apiFault = SampleItem::ApiFault::Elsewhere;
    market.addItem(elsewhere);
    SampleItem validate = elsewhere;
    validate.id = QStringLiteral("690000000002");
    validate.title = QStringLiteral("评价接口 验证身份");
    validate.apiFault = SampleItem::ApiFault::UserValidate;
    market.addItem(validate);
}

void TestApiRun::init() {
    market.requests.clear();
    collection.clear();
    end.reset();
    read.reset();
    refreshed.clear();
    replaced.clear();
    address.clear();
}

bool TestApiRun::run(const CollectionRun::Request& request, fetch::Fetcher* through) {
    CollectionRun run(through ? *through : *fetcher);
    int endings = 0;
    connect(&run, &CollectionRun::itemRead, &run, [this](const Item& item) { read = item; });
    connect(&run, &CollectionRun::sessionRefreshed, &run,
            [this](const QByteArray& cookie, const QByteArray& before) {
                refreshed << cookie;
                replaced << before;
            });
    connect(&run, &CollectionRun::ended, &run, [&](const RunEnd& e) {
        end = e;
        address = run.ratingAddress();
        ++endings;
    });
    run.start(request, collection);
    const bool ended = QTest::qWaitFor([&] { return endings > 0; }, 20'000);
    QTest::qWait(20);
    return ended && endings == 1 && !run.isRunning();
}

QList<SampleMarket::Request> TestApiRun::apiRequests() const {
    // Qt may send a request again on a kept connection that turns out closed: each host and
    // address counts once, as every request of the API is signed anew.
    QList<SampleMarket::Request> out;
    QSet<QString> seen;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target.startsWith(u"/h5/mtop.taobao.rate.detaillist.get/6.0/") &&
            !seen.contains(QString::fromUtf8(r.header("Host")) + r.target)) {
            seen.insert(QString::fromUtf8(r.header("Host")) + r.target);
            out << r;
        }
    }
    return out;
}

// Every rating of the collection, anonymous ones included, in the order of the pages.
static QList<Rating> inPageOrder(const Collection& c) {
    QList<Rating> out;
    for (qsizetype row = c.rowCount() - 1; row >= 0; --row)
        out << c.row(row);
    return out;
}

static QString queryValue(const SampleMarket::Request& r, const char* key) {
    return QUrlQuery(QUrl(QStringLiteral("http://h") + r.target).query())
        .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

void TestApiRun::handshakeThenPages() {
    QVERIFY(run(apiRequest("590000000020")));
    QCOMPARE(end->kind, Kind::Finished);
    QCOMPARE(read->title, "三十页评价 评价接口");
    QCOMPARE(collection.records(), 20);

    // First without a token; the answer sets one, and the page is asked for again, signed.
    const QList<SampleMarket::Request> asked = apiRequests();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].header("Cookie"), kSession);
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(replaced, QList<QByteArray>{kSession});
    const QByteArray cookie = refreshed.first();
    QCOMPARE(asked[1].header("Cookie"), cookie);
    QVERIFY(cookie.startsWith(QByteArray(kSession + "; _m_h5_tk=")));
    QVERIFY(cookie.contains("; _m_h5_tk_enc="));
    const QString token = ratingapi::tokenOf(QString::fromUtf8(cookie));
    QCOMPARE(token.size(), 32);
    // The sign the marketplace checked, computed here from what was sent.
    const QString sent = queryValue(asked[1], "sign");
    QCOMPARE(sent, ratingapi::sign(token, queryValue(asked[1], "t").toLongLong(),
                                   queryValue(asked[1], "appKey"), queryValue(asked[1], "data")));
    QCOMPARE(queryValue(asked[1], "appKey"), "12574478");
    QVERIFY(
        queryValue(asked[1], "data").contains(u"\"auctionNumId\":\"590000000020\",\"pageNo\":1,"));
    // The address the run reports is the signed one, without the session.
    QCOMPARE(QUrl(address).query(), QUrl(QStringLiteral("http://h") + asked[1].target).query());
    QVERIFY(!address.contains(token));

    // Every field came through; the sample writes the variant in both of its forms.
    const QList<Rating> ratings = inPageOrder(collection);
    QCOMPARE(ratings.size(), 20);
    const Rating& first = ratings.first();
    QCOMPARE(first.id, "4100000100000");
    QVERIFY(!first.nickname.isEmpty() && !first.comment.isEmpty() && !first.credit.isEmpty());
    QVERIFY(first.date.isValid());
    QCOMPARE(first.variant, "颜色分类:黑色;尺码:XL");
    QCOMPARE(ratings[1].variant, "L;白色");
    QCOMPARE(collection.good() + collection.neutral() + collection.bad(), 20);
}

void TestApiRun::refreshedSessionServesTheNextRun() {
    QVERIFY(run(apiRequest("590000000020")));
    QCOMPARE(refreshed.size(), 1);
    const QByteArray cookie = refreshed.first();
    init();
    CollectionRun::Request next = apiRequest("590000000020", cookie);
    next.page = 2;
    QVERIFY(run(next));
    QCOMPARE(end->kind, Kind::Finished);
    QCOMPARE(apiRequests().size(), 1);
    QVERIFY(refreshed.isEmpty());
    QCOMPARE(inPageOrder(collection).first().id, "4100000200000");
}

void TestApiRun::everyPage() {
    CollectionRun::Request request = apiRequest("590000000020");
    request.singlePage = false;
    request.minPause = request.maxPause = 0ms;
    QVERIFY(run(request));
    QCOMPARE(end->kind, Kind::ItemEnd);
    QVERIFY(end->lastPageReached);
    QCOMPARE(collection.records(), 600);
    QCOMPARE(collection.lastPage(), 30);
    QVERIFY(collection.isWhole());
    // One handshake, then each page once, in order.
    const QList<SampleMarket::Request> asked = apiRequests();
    QCOMPARE(asked.size(), 31);
    for (int page = 1; page <= 30; ++page)
        QVERIFY(
            queryValue(asked[page], "data").contains(QStringLiteral("\"pageNo\":%1,").arg(page)));
    const QList<Rating> ratings = inPageOrder(collection);
    QCOMPARE(ratings.size(), 600);
    QCOMPARE(ratings.first().id, "4100000100000");
    QCOMPARE(ratings.last().id, "4100003000019");
}

void TestApiRun::ends_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("cookie");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("page");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("apiRequests");
    const QByteArray session = kSession;
    const QString key = ratingapi::PublishedAppKey;
    QTest::newRow("no session") << "590000000020" << QByteArray() << key << "1" << Kind::NoSession
                                << "" << 0;
    QTest::newRow("session expired") << "590000000021" << session << key << "1" << Kind::LoginNeeded
                                     << "FAIL_SYS_SESSION_EXPIRED" << 2;
    // Never asked again, whatever the run.
    QTest::newRow("refused") << "590000000022" << session << key << "3" << Kind::AccessRefused
                             << "RGV587_ERROR" << 2;
    QTest::newRow("asked to prove a person")
        << "690000000002" << session << key << "1" << Kind::AccessRefused
        << "FAIL_SYS_USER_VALIDATE" << 2;
    QTest::newRow("the token fails twice in a row")
        << "590000000023" << session << key << "1" << Kind::TokenFailed << "FAIL_SYS_TOKEN_EXOIRED"
        << 2;
    QTest::newRow("another app key")
        << "590000000020" << session << "1"
        << "1" << Kind::NotUnderstood << "FAIL_SYS_ILLEGAL_ACCESS" << 1;
    QTest::newRow("past the last page")
        << "590000000020" << session << key << "31" << Kind::NoRatings << "" << 2;
}

void TestApiRun::ends() {
    QFETCH(QString, id);
    QFETCH(QByteArray, cookie);
    QFETCH(QString, appKey);
    QFETCH(QString, page);
    QFETCH(Kind, kind);
    QFETCH(QString, reason);
    QFETCH(int, apiRequests);
    CollectionRun::Request request = apiRequest(id, cookie);
    request.appKey = appKey;
    request.page = page.toLongLong();
    QVERIFY(run(request));
    QCOMPARE(end->kind, kind);
    QVERIFY2(end->reason.contains(reason), qPrintable(end->reason));
    QCOMPARE(this->apiRequests().size(), apiRequests);
    QCOMPARE(collection.records(), 0);
    // Without a session nothing at all is fetched.
    if (kind == Kind::NoSession)
        QVERIFY(market.requests.isEmpty());
}

void TestApiRun::overPages_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("onlyNew");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("resumePage");
    // hasNext true on a page short of 20: the run goes on to the end the answer names.
    QTest::newRow("a short page with more to come")
        << "590000000028" << false << Kind::ItemEnd << qint64(59) << qint64(0);
    // The page before again, before the end: nothing new, tried twice more, then stopped.
    QTest::newRow("the page before again")
        << "590000000029" << false << Kind::NoNewRatings << qint64(40) << qint64(3);
    QTest::newRow("only new ratings")
        << "590000000028" << true << Kind::ItemEnd << qint64(59) << qint64(0);
}

void TestApiRun::overPages() {
    QFETCH(QString, id);
    QFETCH(bool, onlyNew);
    QFETCH(Kind, kind);
    QFETCH(qint64, records);
    QFETCH(qint64, resumePage);
    CollectionRun::Request request = apiRequest(id);
    request.singlePage = false;
    request.minPause = request.maxPause = 0ms;
    request.newOnly = onlyNew;
    CollectionRun run(*fetcher);
    // Every page's ratings are new to the library.
    connect(&run, &CollectionRun::pageAdded, &run,
            [&run](qint64, qint64 ratings) { run.pageCounted(ratings); });
    run.setWaitScale(0.001);
    connect(&run, &CollectionRun::ended, &run, [this](const RunEnd& e) { end = e; });
    run.start(request, collection);
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 20000);
    QCOMPARE(end->kind, kind);
    QCOMPARE(end->lastPageReached, kind == Kind::ItemEnd);
    QCOMPARE(collection.records(), records);
    QCOMPARE(collection.resumePage(), resumePage);
    // An only-new run asks for the newest first; another for the marketplace's own order.
    const QList<SampleMarket::Request> asked = apiRequests();
    QVERIFY(!asked.isEmpty());
    for (const SampleMarket::Request& r : asked)
        QCOMPARE(queryValue(r, "data").contains(u"\"orderType\":\"feedbackdate\""), onlyNew);
}

void TestApiRun::refusalKeepsTheRows() {
    CollectionRun::Request request = apiRequest("590000000022");
    request.singlePage = false;
    request.minPause = request.maxPause = 0ms;
    QVERIFY(run(request));
    QCOMPARE(end->kind, Kind::AccessRefused);
    QVERIFY(end->isResumable());
    QCOMPARE(end->page, 3);
    QCOMPARE(collection.records(), 40);
    QCOMPARE(collection.resumePage(), 3);
    // Page 3 was asked for once: a refusal is never tried again.
    QCOMPARE(apiRequests().size(), 4);
}

void TestApiRun::titleWithoutItemPage() {
    QVERIFY(run(apiRequest("590000000024")));
    QCOMPARE(end->kind, Kind::Finished);
    QCOMPARE(read->title, "商品590000000024");
    QCOMPARE(collection.item().title, "商品590000000024");
    QCOMPARE(collection.records(), 20);
}

void TestApiRun::pagesSourceUnchanged() {
    // The same request without the source reads the rating pages and never the API.
    CollectionRun::Request request = apiRequest("590000000020", {});
    request.source = RatingSource::Pages;
    QVERIFY(run(request));
    QCOMPARE(end->kind, Kind::Finished);
    QVERIFY(apiRequests().isEmpty());
    QVERIFY(address.contains(u"detail_rate.htm"));
}

void TestApiRun::sessionStaysWithItsHosts() {
    // The API redirects to another host: the session does not go there, and the token that
    // host sets does not join the session.
    QVERIFY(run(apiRequest("690000000001")));
    QCOMPARE(end->kind, Kind::TokenFailed);
    QVERIFY(refreshed.isEmpty());
    int atHost = 0, elsewhere = 0;
    for (const SampleMarket::Request& r : apiRequests()) {
        if (r.header("Host") == market.downgradeHost.toUtf8()) {
            QCOMPARE(r.header("Cookie"), QByteArray());
            ++elsewhere;
        } else {
            QCOMPARE(r.header("Host"), host.toUtf8());
            QCOMPARE(r.header("Cookie"), kSession);
            ++atHost;
        }
    }
    QCOMPARE(atHost, 1);
    QCOMPARE(elsewhere, 1);

    // A refreshed session goes the same way: the API host gets it whole, the other host nothing.
    init();
    QVERIFY(run(apiRequest("590000000020")));
    QCOMPARE(refreshed.size(), 1);
    const QByteArray cookie = refreshed.first();
    init();
    QVERIFY(run(apiRequest("690000000001", cookie)));
    for (const SampleMarket::Request& r : market.requests) {
        if (r.header("Host") == market.downgradeHost.toUtf8())
            QCOMPARE(r.header("Cookie"), QByteArray());
        else
            QCOMPARE(r.header("Cookie"), cookie);
    }
    QVERIFY(!apiRequests().isEmpty());
}

QTEST_GUILESS_MAIN(TestApiRun)
#include "tst_api_run.moc"
