/*
 * Runs whole CollectionRun jobs against local SampleMarket servers and checks each kind of RunEnd
 * a run can produce, from refusals before any request to cancels and aborted transfers. One server
 * is plain HTTP and one is TLS. initTestCase starts both servers, builds Fetchers whose Hosts map
 * the market names onto the local ports, and registers items by id, each with a chosen fault.
 * watch copies what a run reports into the fixture's fields: the started item, the read item, the
 * pages added, the end, and the page, address and title piece at the end. The test slots compare
 * those fields with the requests the market recorded. init clears the fields before each row, and
 * runLink bundles start, wait and the check for a single ending.
 */
#include "app/EndTexts.h"
#include "collect/CollectionRun.h"
#include "collect/PageNumber.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/EndHandling.h"
#include "tools/SampleMarket.h"

#include <QFile>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Fault = SampleItem::Fault;
using Kind = RunEnd::Kind;

// Lets RunEnd::Kind be a column type in QTest data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(RunEnd::Kind)

// Whole collection runs against the sample marketplace: every way a run ends.
namespace {

// The page a face takes from its page box; 0 for a text it refuses.
qint64 pageNumber(const QString& text) {
    // A refused page box becomes 0 so that a Request can still be built; the "page not a number"
    // row passes 0 this way and expects PageRefused.
    return pagenumber::wholePage(text).value_or(0);
}

} // namespace

// QtTest runs each private slot as a test. A slot named with _data fills the table that its
// partner reads row by row with QFETCH. initTestCase runs once, and init runs before every row.
class TestCollectionRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void runs_data();
    void runs();
    void sameItemTwice();
    void titleCarriedIntoUntitledPage();
    void anonymousChoiceReadOnArrival();
    void refusals_data();
    void refusals();
    void faults_data();
    void faults();
    void noRatings();
    void errorPagesReadAsPages_data();
    void errorPagesReadAsPages();
    void jsonLists_data();
    void jsonLists();
    void oversizedBodies_data();
    void oversizedBodies();
    void undecodableBodies_data();
    void undecodableBodies();
    void httpsItemPage_data();
    void httpsItemPage();
    void outsideTextStaysInQuery_data();
    void outsideTextStaysInQuery();
    void cancelAtEachStage_data();
    void cancelAtEachStage();
    void cutOffByQuitting();

private:
    // The spm and ns parameters around the id must reach the item page unchanged, because runs
    // compares the item request target with this exact query.
    QString link(const QString& host, const QString& id) const {
        return QStringLiteral("http://%1/item.htm?spm=a1z10&id=%2&ns=1").arg(host, id);
    }
    // Starts a run into a new collection and waits for its end; false when none came in time.
    // The run fetches through `through`, else through `fetcher`.
    bool runLink(const QString& text, const QString& page = QStringLiteral("1"), int waitMs = 5000,
                 fetch::Fetcher* through = nullptr);
    // Watches `run`: what it reported, and how many endings.
    void watch(CollectionRun& run);
    // Returns the recorded targets on `market` that start with `path`, in arrival order; requests
    // to tlsMarket are not included.
    QStringList targets(const QString& path) const;
    // False both before any end arrives and for any end other than Finished.
    bool finished() const { return end && end->kind == Kind::Finished; }

    // Plain-HTTP server answering for the item hosts and the rating host alike, on one port.
    SampleMarket market;
    SampleMarket tlsMarket; // the item host over https
    // taobaoHost and tmallHost name the same port under two host names, so one server serves both
    // markets; tlsHost points at tlsMarket.
    QString taobaoHost, tmallHost, tlsHost;
    // Kept at a 1 s time limit between tests; slots that raise it restore it through a scope
    // guard.
    std::unique_ptr<fetch::Fetcher> fetcher;
    // Reads Taobao item pages from tlsMarket.
    std::unique_ptr<fetch::Fetcher> tlsFetcher;

    // What the last run gathered and reported.
    Collection collection;
    // Filled by the started and itemRead signals; empty while the run has not reached that point.
    std::optional<Item> requested, read;
    std::optional<RunEnd> end;
    // harvested counts pageAdded signals and endings counts ended signals; several tests demand
    // exactly 0 or 1.
    int harvested = 0;
    int endings = 0;
    // The rating page the run asked for last, its address, and the title piece it kept.
    qint64 askedPage = 0;
    QString askedAddress;
    QString titlePiece;
};

// Every faulty item shares seller "77" and one title. `item` and `rating` pick how the market
// serves the item page and the rating page; Fault::None serves that page normally.
static SampleItem faulty(const QString& id, bool tmall, Fault item, Fault rating) {
    SampleItem out;
    out.id = id;
    out.tmall = tmall;
    out.sellerId = QStringLiteral("77");
    out.title = QStringLiteral("故障商品");
    out.itemFault = item;
    out.ratingFault = rating;
    return out;
}

// Whether any listed row is an anonymous buyer's.
static bool listsAnonymous(const Collection& c) {
    // A '*' in the nickname is taken as the anonymous mark. Returns at the first match, and false
    // for a collection without rows.
    for (qsizetype i = 0; i < c.rowCount(); ++i) {
        if (c.row(i).nickname.contains(u'*'))
            return true;
    }
    return false;
}

// Each connection uses `run` as its context, so the handlers are dropped when the run is
// destroyed. The ended handler reads the page, address and title piece at the moment of the end
// because callers keep the run only as a local.
void TestCollectionRun::watch(CollectionRun& run) {
    connect(&run, &CollectionRun::started, &run, [this](const Item& item) { requested = item; });
    connect(&run, &CollectionRun::itemRead, &run, [this](const Item& item) { read = item; });
    connect(&run, &CollectionRun::pageAdded, &run, [this] { ++harvested; });
    // Captures `run` by reference; the context object ties this handler's lifetime to that same
    // run.
    connect(&run, &CollectionRun::ended, &run, [this, &run](const RunEnd& e) {
        end = e;
        askedPage = run.requestedPage();
        askedAddress = run.ratingAddress();
        titlePiece = run.titlePiece();
        ++endings;
    });
}

void TestCollectionRun::initTestCase() {
    // A port of 0 means the server did not start, and the whole case stops here.
    const quint16 port = market.start();
    QVERIFY(port != 0);
    taobaoHost = QStringLiteral("127.0.0.1:%1").arg(port);
    tmallHost = QStringLiteral("localhost:%1").arg(port);
    hosts::Hosts sample;
    sample.taobao = taobaoHost;
    sample.tmall = tmallHost;
    // Rating pages for both markets are fetched from the taobaoHost name; runs checks the rating
    // address authority against it even for tmall items.
    sample.rate = taobaoHost;
    fetcher = std::make_unique<fetch::Fetcher>(sample);
    // Short enough that the never-answering faults end each run quickly.
    fetcher->setTimeLimit(1s);
    // Ids ending 01 to 20 each carry one fault, on the item page or on the rating page; the fault,
    // cancel and quit tests pick them by id. Ids 07, 08, 17 and 19 are tmall items.
    market.addItem(faulty("610000000001", false, Fault::NeverAnswer, Fault::None));
    market.addItem(faulty("610000000002", false, Fault::CloseMidBody, Fault::None));
    market.addItem(faulty("610000000003", false, Fault::Empty, Fault::None));
    market.addItem(faulty("610000000004", false, Fault::None, Fault::Empty));
    market.addItem(faulty("610000000005", false, Fault::None, Fault::NeverAnswer));
    market.addItem(faulty("610000000006", false, Fault::None, Fault::Refusal));
    market.addItem(faulty("610000000007", true, Fault::NeverAnswer, Fault::None));
    market.addItem(faulty("610000000008", true, Fault::None, Fault::Refusal));
    market.addItem(faulty("610000000009", false, Fault::None, Fault::Hold));
    market.addItem(faulty("610000000010", false, Fault::RedirectLoop, Fault::None));
    market.addItem(faulty("610000000011", false, Fault::None, Fault::RedirectLoop));
    market.addItem(faulty("610000000012", false, Fault::ErrorStatus, Fault::None));
    market.addItem(faulty("610000000013", false, Fault::None, Fault::ErrorStatus));
    market.addItem(faulty("610000000014", false, Fault::HugeLength, Fault::None));
    market.addItem(faulty("610000000015", false, Fault::HugeStream, Fault::None));
    market.addItem(faulty("610000000016", false, Fault::None, Fault::HugeStream));
    market.addItem(faulty("610000000017", true, Fault::HugeStream, Fault::None));
    market.addItem(faulty("610000000018", false, Fault::BadCharset, Fault::None));
    market.addItem(faulty("610000000019", true, Fault::None, Fault::BadCharset));
    market.addItem(faulty("610000000020", false, Fault::Hold, Fault::None));

    // A self-signed certificate the test trusts; the program itself keeps the system's trust.
    QFile certFile(QStringLiteral(VANTOR_FIXTURES "/tls/localhost.crt"));
    QFile keyFile(QStringLiteral(VANTOR_FIXTURES "/tls/localhost.key"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!cert.isNull() && !key.isNull());
    // Changes the process-wide default SSL configuration, so later connections made with the
    // default trust accept tlsMarket's certificate.
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(trust);
    tlsMarket.sslSetup(cert, key);
    const quint16 tlsPort = tlsMarket.start();
    QVERIFY(tlsPort != 0);
    tlsHost = QStringLiteral("127.0.0.1:%1").arg(tlsPort);
    // Only the taobao name moves to the TLS server; tmall and rate still point at `market`, so a
    // run through tlsFetcher fetches its rating page from the plain server.
    sample.taobao = tlsHost;
    tlsFetcher = std::make_unique<fetch::Fetcher>(sample);
    tlsFetcher->setTimeLimit(1s);
    // The Downgrade item answers with a redirect toward this plain-HTTP host. httpsItemPage
    // expects that redirect to be refused, so `market` sees no request.
    tlsMarket.downgradeHost = taobaoHost;
    tlsMarket.addItem(faulty("620000000001", false, Fault::Downgrade, Fault::None));
}

// Also called by runLink. QtTest calls it before every data row, so each row starts with no
// recorded requests.
void TestCollectionRun::init() {
    market.requests.clear();
    tlsMarket.requests.clear();
    collection.clear();
    requested.reset();
    read.reset();
    end.reset();
    harvested = 0;
    endings = 0;
    askedPage = 0;
    askedAddress.clear();
    titlePiece.clear();
}

// Keeps market.requests across its own init call, so sameItemTwice sees the requests of both its
// runs; QtTest's init before each row still clears them.
bool TestCollectionRun::runLink(const QString& text, const QString& page, int waitMs,
                                fetch::Fetcher* through) {
    const QList<SampleMarket::Request> before = market.requests;
    init();
    market.requests = before;
    // The run lives only inside this call, so everything it reported is read afterwards from the
    // fields that watch fills.
    CollectionRun run(through ? *through : *fetcher);
    watch(run);
    // Request fields in order: link text, page, start with anonymous rows dropped, and the carried
    // title piece, here empty. runs relies on the dropping when it finds no '*' nickname.
    run.start({text, pageNumber(page), true, QString()}, collection);
    // Spins the event loop until the first ending or until waitMs passes.
    const bool ended = QTest::qWaitFor([this] { return endings > 0; }, waitMs);
    // Nothing more arrives after the end.
    QTest::qWait(20);
    // True only with exactly one ending and a stopped run; a second ended signal inside the 20 ms
    // fails the call.
    return ended && endings == 1 && !run.isRunning();
}

QStringList TestCollectionRun::targets(const QString& path) const {
    QStringList out;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target.startsWith(path))
            out << r.target;
    }
    return out;
}

// Expected rating targets: userNumId is the seller, auctionNumId the item, currentPage the page
// box; showContent is 1 for the taobao row and 0 for the tmall row.
void TestCollectionRun::runs_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("ratingTarget");
    QTest::addColumn<QString>("title");
    // Number of ratings on the sample rating page, which is also the number of buyer-name lines.
    QTest::addColumn<int>("records");

    QTest::newRow("taobao, GBK item page")
        << false << "520000000001"
        << "1"
        << "/detail_rate.htm?userNumId=2200000001&auctionNumId=520000000001&showContent=1&"
           "currentPage=1&ismore=0&siteID=7&order=1"
        << "纯棉短袖T恤男夏季宽松圆领半袖体恤" << 20;
    // Qt's HTTP client sends the address's "//detail_rate.htm" as "/detail_rate.htm".
    QTest::newRow("tmall, UTF-8 item page, page 2")
        << true << "530000000002"
        << "2"
        << "/detail_rate.htm?userNumId=3300000002&auctionNumId=530000000002&&showContent=0&"
           "currentPage=2&ismore=0&siteID=7&order=1"
        << "天猫超市 进口牛奶 全脂纯牛奶250ml*24盒" << 15;
}

void TestCollectionRun::runs() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, page);
    QFETCH(QString, ratingTarget);
    QFETCH(QString, title);
    QFETCH(int, records);

    QVERIFY(runLink(link(tmall ? tmallHost : taobaoHost, id), page));
    QVERIFY(finished());
    // Exactly one item request, with the link's query passed through as written.
    QCOMPARE(targets("/item.htm"), QStringList{"/item.htm?spm=a1z10&id=" + id + "&ns=1"});
    QCOMPARE(targets("/").filter("detail_rate.htm"), QStringList{ratingTarget});
    // Two requests in all, the item page and then the rating page; nothing else is fetched.
    QCOMPARE(market.requests.size(), 2);
    // The Tmall item page is read without the cache header.
    QCOMPARE(market.requests[0].header("If-Modified-Since"), tmall ? "" : "0");
    QCOMPARE(market.requests[1].header("If-Modified-Since"), "0");

    QCOMPARE(requested->market, tmall ? Market::Tmall : Market::Taobao);
    QCOMPARE(requested->itemId, id);
    QCOMPARE(read->title, title);
    QCOMPARE(collection.item().itemId, id);
    QCOMPARE(collection.item().title, title);
    // The page the run asked for is the parsed page box, e.g. "2" gives 2.
    QCOMPARE(askedPage, page.toLongLong());
    const QUrl address(askedAddress);
    QCOMPARE(address.authority(), taobaoHost);
    QCOMPARE(address.query(), QUrl("http://h" + ratingTarget).query());
    // buyerNames holds one CRLF-ended line per record, anonymous buyers included, while rows leave
    // anonymous buyers out.
    QCOMPARE(collection.buyerNames().count(u"\r\n"), records);
    QCOMPARE(collection.records(), records);
    // Every record falls in exactly one of the good, neutral and bad classes.
    QCOMPARE(collection.good() + collection.neutral() + collection.bad(), records);
    const qsizetype users = collection.rowCount();
    // Rows can be fewer than records because anonymous rows are dropped, but there is at least
    // one.
    QVERIFY(users > 0 && users <= records);
    // Numbered from the top, with gaps where anonymous rows were dropped.
    for (qsizetype i = 0; i < users; ++i) {
        QVERIFY(!collection.row(i).nickname.contains(u'*'));
        if (i > 0)
            QVERIFY(collection.rowNumber(i) > collection.rowNumber(i - 1));
    }
}

// The second run goes into a cleared collection (runLink calls init) and must give the same first
// row and row count. Four requests prove that the item page is fetched again, each time with
// If-Modified-Since 0.
void TestCollectionRun::sameItemTwice() {
    const QString taobao = link(taobaoHost, "520000000001");
    QVERIFY(runLink(taobao));
    const QString first = collection.row(0).comment;
    const qsizetype users = collection.rowCount();
    QVERIFY(runLink(taobao));
    QCOMPARE(collection.row(0).comment, first);
    QCOMPARE(collection.rowCount(), users);
    QCOMPARE(market.requests.size(), 4);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("If-Modified-Since"), "0");
}

// The first run yields a title piece. Passed as the fourth Request field into a run for an
// untitled item, it gives that collection the first item's full title, and the run keeps the piece
// it was given.
void TestCollectionRun::titleCarriedIntoUntitledPage() {
    QVERIFY(runLink(link(taobaoHost, "520000000001")));
    const QString piece = titlePiece;
    QVERIFY(piece.startsWith(u"纯棉短袖"));

    // Runs without runLink, so the earlier requests stay recorded and the counters are reset by
    // hand.
    CollectionRun run(*fetcher);
    watch(run);
    collection.clear();
    endings = 0;
    run.start({link(taobaoHost, "520000000003"), 1, true, piece}, collection);
    QTRY_COMPARE(endings, 1);
    // The last rating request belongs to the second item, with its own seller and item ids.
    QCOMPARE(targets("/").filter("detail_rate.htm").last(),
             "/detail_rate.htm?userNumId=2200000003&auctionNumId=520000000003&showContent=1&"
             "currentPage=1&ismore=0&siteID=7&order=1");
    QCOMPARE(run.titlePiece(), piece);
    QCOMPARE(collection.item().title, "纯棉短袖T恤男夏季宽松圆领半袖体恤");
    QCOMPARE(collection.buyerNames().count(u"\r\n"), 5);
}

// The start field asks for the opposite of `drop`, and setDropAnonymous(drop) follows at once,
// before any page arrives. The rows then follow `drop`, while the buyer list keeps all 20 names
// either way.
void TestCollectionRun::anonymousChoiceReadOnArrival() {
    // The choice made while the pages load is the one the harvest follows.
    for (bool drop : {false, true}) {
        init();
        CollectionRun run(*fetcher);
        watch(run);
        run.start({link(taobaoHost, "520000000001"), 1, !drop, QString()}, collection);
        run.setDropAnonymous(drop);
        QTRY_COMPARE(endings, 1);
        QCOMPARE(listsAnonymous(collection), !drop);
        QCOMPARE(collection.buyerNames().count(u"\r\n"), 20);
    }
}

// HOST is replaced with taobaoHost at run time. The rows cover an empty link, a foreign host, a
// missing scheme, a host not followed by '/', a missing or empty id parameter, and an unreadable
// page box.
void TestCollectionRun::refusals_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("message");
    QTest::addColumn<RunEnd::Kind>("kind");

    QTest::newRow("empty") << ""
                           << "1"
                           << "请输入淘宝或天猫的商品链接!" << Kind::EmptyLink;
    QTest::newRow("other site") << "http://www.example.com/item.htm?id=520000000001"
                                << "1"
                                << "地址输入错误!" << Kind::BadAddress;
    QTest::newRow("host without scheme") << "HOST/item.htm?id=520000000001"
                                         << "1"
                                         << "地址输入错误!" << Kind::BadAddress;
    QTest::newRow("host not followed by /") << "http://HOST?id=520000000001"
                                            << "1"
                                            << "地址输入错误!" << Kind::BadAddress;
    QTest::newRow("no item id") << "http://HOST/item.htm?spm=a1z10"
                                << "1"
                                << "商品链接中没有商品ID!" << Kind::NoItemId;
    QTest::newRow("empty item id") << "https://HOST/item.htm?id=&ns=1"
                                   << "1"
                                   << "商品链接中没有商品ID!" << Kind::NoItemId;
    QTest::newRow("page not a number") << "http://HOST/item.htm?id=520000000001"
                                       << "x"
                                       << "输入错误!请输入数字!" << Kind::PageRefused;
}

// A refused link ends synchronously: one ending before start returns, no started signal, a stopped
// run, and after 20 ms still no request at the market.
void TestCollectionRun::refusals() {
    QFETCH(QString, link);
    QFETCH(QString, page);
    QFETCH(QString, message);
    QFETCH(RunEnd::Kind, kind);
    CollectionRun run(*fetcher);
    watch(run);
    // Reported before start() returns.
    run.start({link.replace("HOST", taobaoHost), pageNumber(page), true, QString()}, collection);
    QCOMPARE(endings, 1);
    QCOMPARE(end->kind, kind);
    QCOMPARE(endTexts(*end).message, message);
    QVERIFY(!requested);
    QVERIFY(!run.isRunning());
    QTest::qWait(20);
    QVERIFY(market.requests.isEmpty());
}

// `requests` is how many requests the market must see: 1 when the item page fails, 2 when the
// rating page fails after the item page was read, and -1 for a redirect loop.
void TestCollectionRun::faults_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("requests");
    QTest::addColumn<RunEnd::Kind>("kind");

    const QString item = QStringLiteral("商品页面读取失败!");
    const QString itemStatus = QStringLiteral("商品页面读取失败..");
    const QString rating = QStringLiteral("评价页面读取失败!");
    const QString ratingStatus = QStringLiteral("评价页面读取失败..");
    const QString refused = QStringLiteral("淘宝拒绝了访问,请稍后再试!");
    const QString refusedStatus = QStringLiteral("访问被拒绝..");
    const Kind itemFailed = Kind::ItemPageFailed;
    const Kind ratingFailed = Kind::RatingPageFailed;
    // `reason` is matched as a prefix of RunEnd::reason, so any detail after it is allowed.
    QTest::newRow("item page never answered") << false << "610000000001" << item << itemStatus
                                              << "no complete answer in time" << 1 << itemFailed;
    QTest::newRow("item page cut off")
        << false << "610000000002" << item << itemStatus << "connection closed" << 1 << itemFailed;
    QTest::newRow("item page empty")
        << false << "610000000003" << item << itemStatus << "empty page" << 1 << itemFailed;
    QTest::newRow("tmall item page never answered")
        << true << "610000000007" << item << itemStatus << "no complete answer in time" << 1
        << itemFailed;
    QTest::newRow("rating page empty")
        << false << "610000000004" << rating << ratingStatus << "empty page" << 2 << ratingFailed;
    QTest::newRow("rating page never answered")
        << false << "610000000005" << rating << ratingStatus << "no complete answer in time" << 2
        << ratingFailed;
    QTest::newRow("taobao refusal") << false << "610000000006" << refused << refusedStatus
                                    << "the marketplace refused access" << 2 << Kind::AccessRefused;
    QTest::newRow("tmall refusal") << true << "610000000008" << refused << refusedStatus
                                   << "the marketplace refused access" << 2 << Kind::AccessRefused;
    // -1: followed a number of times, then given up.
    QTest::newRow("item page redirects to itself")
        << false << "610000000010" << item << itemStatus << "redirect refused" << -1 << itemFailed;
    QTest::newRow("rating page redirects to itself")
        << false << "610000000011" << rating << ratingStatus << "redirect refused" << -1
        << ratingFailed;
}

// Only the two redirect-loop rows raise the time limit. The guard restores 1 s even when a failed
// check returns early from the slot.
void TestCollectionRun::faults() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QString, status);
    QFETCH(QString, reason);
    QFETCH(int, requests);
    QFETCH(RunEnd::Kind, kind);

    // Time enough to follow every redirect of a loop.
    if (requests < 0)
        fetcher->setTimeLimit(5s);
    const auto restore = qScopeGuard([this] { fetcher->setTimeLimit(1s); });
    QVERIFY(runLink(link(tmall ? tmallHost : taobaoHost, id)));
    // No failure adds a page.
    QCOMPARE(harvested, 0);
    QCOMPARE(end->kind, kind);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, message);
    QCOMPARE(shown.status, status);
    QVERIFY2(end->reason.startsWith(reason), qPrintable(end->reason));
    // Only the marketplace's refusal wipes the run's traces.
    QCOMPARE(endHandling(*end).resetsCollection, message == u"淘宝拒绝了访问,请稍后再试!");
    if (requests < 0)
        QVERIFY(market.requests.size() > 3);
    else
        QCOMPARE(market.requests.size(), requests);
}

// Item 520000000004 has a rating page with no ratings. The run ends with NoRatings and no page
// added, and the collection is to be reset.
void TestCollectionRun::noRatings() {
    CollectionRun run(*fetcher);
    watch(run);
    run.start({link(taobaoHost, "520000000004"), 1, true, QString()}, collection);
    QTRY_COMPARE(endings, 1);
    QCOMPARE(end->kind, Kind::NoRatings);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, "没有找到购买信息!");
    // The run is over and the status line says so; the collection goes as after a reset.
    QCOMPARE(shown.status, "采集完毕..");
    QVERIFY(endHandling(*end).resetsCollection);
    QCOMPARE(harvested, 0);
    QCOMPARE(collection.records(), 0);
}

// Pages served with an error status still reach the parser. The item's error page yields an empty
// title, while the rating-page row keeps the faulty item's title.
void TestCollectionRun::errorPagesReadAsPages_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    // The item's error page has no seller, so its rating page holds no ratings either.
    QTest::newRow("item page") << "610000000012"
                               << "";
    QTest::newRow("rating page") << "610000000013"
                                 << "故障商品";
}

void TestCollectionRun::errorPagesReadAsPages() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    QVERIFY(runLink(link(taobaoHost, id)));
    // Both pages are fetched even when the item page answers with an error status.
    QCOMPARE(market.requests.size(), 2);
    QCOMPARE(read->title, title);
    // Read as pages, and then not understood as a list of ratings.
    QCOMPARE(harvested, 0);
    QCOMPARE(end->kind, Kind::NotUnderstood);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, "无法识别评价页面,请检查链接或稍后再试!");
    QCOMPARE(shown.status, "页面无法识别..");
    QCOMPARE(end->reason, "rating page not understood");
    QVERIFY(endHandling(*end).resetsCollection);
}

// Ids ending 007 and 008 give JSON rating lists of three and two pages. 520000000001 gives the
// loose form, whose rows carry no id and no follow-up.
void TestCollectionRun::jsonLists_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("records");
    // Whether the list says the page is the item's last; the loose form never does.
    QTest::addColumn<bool>("last");
    QTest::newRow("taobao, first of three") << false << "540000000007"
                                            << "1" << 20 << false;
    QTest::newRow("taobao, the last") << false << "540000000007"
                                      << "3" << 20 << true;
    // Page 4 of a three-page item is an empty list, so NoRatings with 0 records, yet the list
    // still marks it as the last page.
    QTest::newRow("taobao, past the end") << false << "540000000007"
                                          << "4" << 0 << true;
    QTest::newRow("tmall, first of two") << true << "550000000008"
                                         << "1" << 15 << false;
    QTest::newRow("tmall, the last") << true << "550000000008"
                                     << "2" << 15 << true;
    QTest::newRow("loose list") << false << "520000000001"
                                << "1" << 20 << false;
}

void TestCollectionRun::jsonLists() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, page);
    QFETCH(int, records);
    QFETCH(bool, last);
    const QString itemLink = link(tmall ? tmallHost : taobaoHost, id);
    QVERIFY(runLink(itemLink, page));
    // An empty list on the one page asked for: the item has no ratings there.
    QCOMPARE(end->kind, records > 0 ? Kind::Finished : Kind::NoRatings);
    QCOMPARE(collection.buyerNames().count(u"\r\n"), records);
    // Tmall's list has no rating class: no row has one and nothing is counted.
    QCOMPARE(collection.good() + collection.neutral() + collection.bad(), tmall ? 0 : records);
    bool anyFollowUp = false;
    for (qsizetype i = 0; i < collection.rowCount(); ++i) {
        const Rating& row = collection.row(i);
        QVERIFY(!row.nickname.contains(u'*'));
        // Tmall rows carry no grade, so gradeWord gives an empty text for each of them.
        QCOMPARE(gradeWord(row.grade).isEmpty(), tmall);
        QVERIFY(row.dateText.startsWith(u"2026-11-"));
        QVERIFY(!row.variant.isEmpty());
        // Only the loose list leaves the row id empty.
        QCOMPARE(row.id.isEmpty(), id == u"520000000001");
        anyFollowUp = anyFollowUp || !row.followUp.isEmpty();
    }
    // Some row has a follow-up whenever a JSON list returned records.
    QCOMPARE(anyFollowUp, records > 0 && id != u"520000000001");

    // A single page's run does not tell; a run over the pages [page, page] does.
    CollectionRun run(*fetcher);
    Collection range;
    std::optional<RunEnd> rangeEnd;
    connect(&run, &CollectionRun::ended, &run, [&](const RunEnd& e) { rangeEnd = e; });
    CollectionRun::Request pages{itemLink, pageNumber(page), true, QString()};
    // A range run of the one page [page, page] with zero pauses, so no wait falls between pages
    // and the run can report lastPageReached.
    pages.singlePage = false;
    pages.lastPageWanted = page.toLongLong();
    pages.minPause = pages.maxPause = 0ms;
    run.start(pages, range);
    QTRY_VERIFY(rangeEnd);
    QCOMPARE(rangeEnd->lastPageReached, last);
}

// Three rows fail the item page and one the rating page, each by a body over the size cap: one
// announces its length and three stream without a length.
void TestCollectionRun::oversizedBodies_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");

    const QString item = QStringLiteral("商品页面读取失败!");
    QTest::newRow("item page announces over 64 MiB") << false << "610000000014" << item;
    QTest::newRow("item page without length never ends") << false << "610000000015" << item;
    QTest::newRow("tmall item page without length never ends") << true << "610000000017" << item;
    QTest::newRow("rating page without length never ends")
        << false << "610000000016" << QStringLiteral("评价页面读取失败!");
}

// 120 s and a 150 s wait leave room for the endless bodies to reach the size cap; both forms must
// end with the reason "body too large".
void TestCollectionRun::oversizedBodies() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, message);

    // An endless body can only end the run through the size cap within this limit.
    fetcher->setTimeLimit(120s);
    const auto restore = qScopeGuard([this] { fetcher->setTimeLimit(1s); });
    QVERIFY(runLink(link(tmall ? tmallHost : taobaoHost, id), QStringLiteral("1"), 150'000));
    QCOMPARE(endTexts(*end).message, message);
    QCOMPARE(end->reason, "body too large");
}

// GBK bytes declared as UTF-8, on the item page for the taobao row and on the rating page for the
// tmall row.
void TestCollectionRun::undecodableBodies_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("itemPageGarbled");
    QTest::newRow("taobao item page in GBK declared UTF-8") << false << "610000000018" << true;
    QTest::newRow("tmall rating page in GBK declared UTF-8") << true << "610000000019" << false;
}

void TestCollectionRun::undecodableBodies() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(bool, itemPageGarbled);

    // A wrongly declared charset still finishes with all 20 records. Only the page that carried
    // the fault shows replacement characters: the title for the item page, the first comment for
    // the rating page.
    QVERIFY(runLink(link(tmall ? tmallHost : taobaoHost, id)));
    QVERIFY(finished());
    QCOMPARE(collection.buyerNames().count(u"\r\n"), 20);
    QCOMPARE(collection.good() + collection.neutral() + collection.bad(), 20);
    // Read in the declared charset, undecodable bytes replaced.
    QCOMPARE(collection.item().title.contains(QChar::ReplacementCharacter), itemPageGarbled);
    QCOMPARE(collection.row(0).comment.contains(QChar::ReplacementCharacter), !itemPageGarbled);
}

void TestCollectionRun::httpsItemPage_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("plain https item page") << "520000000001" << QString();
    QTest::newRow("redirect from https to http not followed") << "620000000001"
                                                              << "商品页面读取失败!";
}

// tlsFetcher sends the item request to tlsMarket, whose single recorded request is that item page.
// On success, the rating page comes from `market`. On the refused downgrade, `market` sees
// nothing.
void TestCollectionRun::httpsItemPage() {
    QFETCH(QString, id);
    QFETCH(QString, message);

    QVERIFY(runLink("https://" + tlsHost + "/item.htm?id=" + id, QStringLiteral("1"), 5000,
                    tlsFetcher.get()));

    QCOMPARE(tlsMarket.requests.size(), 1);
    if (message.isEmpty()) {
        QVERIFY(finished());
        QCOMPARE(targets("/").filter("detail_rate.htm").size(), 1);
    } else {
        QCOMPARE(endTexts(*end).message, message);
        QVERIFY2(end->reason.startsWith(u"redirect refused"), qPrintable(end->reason));
        QVERIFY(market.requests.isEmpty());
    }
}

// Seller ids containing URL delimiters, spaces and non-ASCII text, plus a page box padded with
// blanks.
void TestCollectionRun::outsideTextStaysInQuery_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("sellerId");
    QTest::addColumn<QString>("page");

    QTest::newRow("slash") << false << "22/../../etc"
                           << "1";
    QTest::newRow("hash") << false << "22#frag"
                          << "1";
    QTest::newRow("at") << true << "u@evil.example:80"
                        << "1";
    QTest::newRow("question mark") << false << "22?userNumId=1&x="
                                   << "1";
    QTest::newRow("spaces") << true << " 22 33 "
                            << "1";
    QTest::newRow("non-ASCII") << false << "卖家甲％"
                               << "1";
    QTest::newRow("all at once, page box with blanks") << true << "http://a@b/c?d#e f"
                                                       << " 2 ";
}

// The page a run asks for: the number the page box names.
static QString pageAsked(const QString& pageBox) {
    return QString::number(pagenumber::wholePage(pageBox).value_or(0));
}

void TestCollectionRun::outsideTextStaysInQuery() {
    QFETCH(bool, tmall);
    QFETCH(QString, sellerId);
    QFETCH(QString, page);

    // The row's seller id replaces faulty's fixed "77" before the item is registered.
    SampleItem item =
        faulty(tmall ? "630000000001" : "630000000002", tmall, Fault::None, Fault::None);
    item.sellerId = sellerId;
    market.addItem(item);
    QVERIFY(runLink(link(tmall ? tmallHost : taobaoHost, item.id), page));

    QVERIFY(finished());
    const QStringList rating = targets("/").filter("detail_rate.htm");
    QCOMPARE(rating.size(), 1);
    QCOMPARE(market.requests.last().header("Host"), taobaoHost.toUtf8());
    const QUrl arrived("http://" + taobaoHost + rating[0]);
    QCOMPARE(arrived.path(), "/detail_rate.htm");
    const QUrlQuery query(arrived);
    // Fully decoded values equal the raw inputs, so each character stayed inside its own query
    // value rather than splitting the path, the fragment or other parameters.
    QCOMPARE(query.queryItemValue("userNumId", QUrl::FullyDecoded), sellerId);
    QCOMPARE(query.queryItemValue("auctionNumId", QUrl::FullyDecoded), item.id);
    QCOMPARE(query.queryItemValue("currentPage", QUrl::FullyDecoded), pageAsked(page));
    // The market found the seller again: the values arrived whole.
    QCOMPARE(collection.buyerNames().count(u"\r\n"), 20);
}

// Hold keeps a page unanswered until releaseHeld: id 020 holds the item page, id 009 the rating
// page.
void TestCollectionRun::cancelAtEachStage_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("requests");
    QTest::newRow("item page on its way") << "610000000020" << 1;
    QTest::newRow("rating page on its way") << "610000000009" << 2;
}

void TestCollectionRun::cancelAtEachStage() {
    QFETCH(QString, id);
    QFETCH(int, requests);
    CollectionRun run(*fetcher);
    watch(run);
    run.start({link(taobaoHost, id), 1, true, QString()}, collection);
    QVERIFY(run.isRunning());
    // Waits until the held request reaches the market, so the cancel lands while that page is on
    // its way.
    QTRY_COMPARE(market.requests.size(), requests);
    // cancel stops the run at once and emits no ended signal; endings stays 0 after the held page
    // arrives.
    run.cancel();
    QVERIFY(!run.isRunning());
    market.releaseHeld();
    // The held page arrives now, and nothing of the cancelled run follows.
    QTest::qWait(200);
    QCOMPARE(endings, 0);
    QCOMPARE(harvested, 0);
    QCOMPARE(collection.records(), 0);
    // read is set only when the item page had already been read, i.e. in the rating-page row.
    QCOMPARE(bool(read), requests == 2);

    // The same object runs again afterwards.
    run.start({link(taobaoHost, "520000000001"), 1, true, QString()}, collection);
    QTRY_COMPARE(endings, 1);
    QVERIFY(finished());
}

void TestCollectionRun::cutOffByQuitting() {
    // A page still on its way when the application ends is a failed page, never a short one.
    CollectionRun run(*fetcher);
    watch(run);
    run.start({link(taobaoHost, "610000000009"), 1, true, QString()}, collection);
    QTRY_VERIFY(bool(read));
    QTRY_COMPARE(market.requests.size(), 2);
    // abortAll cuts the held rating transfer. The run must end as a failed rating page with the
    // "cut off" reason and no harvested page.
    fetcher->abortAll();
    QTRY_COMPARE(endings, 1);
    QCOMPARE(harvested, 0);
    QCOMPARE(endTexts(*end).message, "评价页面读取失败!");
    QCOMPARE(end->reason, "transfer cut off before it finished");
    // Lets the market send the held answer, so no held reply is left pending after the test.
    market.releaseHeld();
}

// Runs the tests under a QCoreApplication without a GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCollectionRun)
#include "tst_collection_run.moc"
