#include "app/EndTexts.h"
#include "collect/CollectionRun.h"
#include "collect/PageNumber.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/EndHandling.h"
#include "tools/SampleMarket.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Form = SampleItem::Form;
using Kind = RunEnd::Kind;

// Retries wait 10 ms and 30 ms.
constexpr double kWaitScale = 0.001;

Q_DECLARE_METATYPE(SampleItem)

// A page a run harvested, and the new ratings it gave.
struct Harvested {
    qint64 page = 0;
    qint64 ratings = 0;
};

// Runs over every page of an item against the sample marketplace.
class TestCollectionPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void lastPage_data();
    void lastPage();
    void noRatingsOnTheFirstPage();
    void startPastTheLastPage_data();
    void startPastTheLastPage();
    void nothingNewBeforeTheNamedLastPage_data();
    void nothingNewBeforeTheNamedLastPage();
    void refusalThenResume();
    void retries_data();
    void retries();
    void stopDuringPauseAndFetch_data();
    void stopDuringPauseAndFetch();
    void pagesNotAWholeNumber_data();
    void pagesNotAWholeNumber();
    void ratingsListedTwiceGo();
    void resumeKnowsWhatWasListed_data();
    void resumeKnowsWhatWasListed();
    void cancelledByAReceiver_data();
    void cancelledByAReceiver();
    void endsAtThePageAllKept_data();
    void endsAtThePageAllKept();

private:
    SampleItem item(const QString& id, int pages, Form form = Form::Loose) const;
    // Runs from `first` and waits for the end; false when none came in time. A run that
    // continues goes on in the collection of the run before; another starts a new one.
    bool collect(const QString& id, qint64 first = 1, qint64 last = 0, bool continuing = false);
    CollectionRun::Request request(const QString& id, qint64 first) const;
    void watch(CollectionRun& run);
    // Forgets what the runs reported, keeping the collection.
    void clearReports();
    // Ended at the item's last page or at the page wanted, not stopped.
    bool endedWithoutStop() const {
        return end && (end->kind == Kind::Finished || end->kind == Kind::ItemEnd);
    }

    SampleMarket market;
    QString host;
    std::unique_ptr<fetch::Fetcher> fetcher;
    Collection collection;
    QList<Harvested> pages;
    QList<CollectionRun::Progress> progress;
    std::optional<RunEnd> end;
};

SampleItem TestCollectionPages::item(const QString& id, int pages, Form form) const {
    SampleItem out;
    out.id = id;
    out.sellerId = QStringLiteral("88");
    out.title = QStringLiteral("多页商品");
    out.pages = pages;
    out.ratingsPerPage = 10;
    out.form = form;
    return out;
}

void TestCollectionPages::initTestCase() {
    const quint16 port = market.start();
    QVERIFY(port != 0);
    host = QStringLiteral("127.0.0.1:%1").arg(port);
    hosts::Hosts sample;
    sample.taobao = host;
    sample.tmall = QStringLiteral("tmall.invalid");
    sample.rate = host;
    fetcher = std::make_unique<fetch::Fetcher>(sample);
    fetcher->setTimeLimit(2s);
}

void TestCollectionPages::init() {
    collection.clear();
    clearReports();
}

void TestCollectionPages::clearReports() {
    pages.clear();
    progress.clear();
    end.reset();
    market.requests.clear();
}

CollectionRun::Request TestCollectionPages::request(const QString& id, qint64 first) const {
    CollectionRun::Request r;
    r.link = QStringLiteral("http://%1/item.htm?id=%2").arg(host, id);
    r.page = first;
    r.singlePage = false;
    r.minPause = 0ms;
    r.maxPause = 5ms;
    return r;
}

void TestCollectionPages::watch(CollectionRun& run) {
    connect(&run, &CollectionRun::pageAdded, this, [this](qint64 page, qint64 ratings) {
        pages << Harvested{page, ratings};
    });
    connect(&run, &CollectionRun::progress, this,
            [this](const CollectionRun::Progress& p) { progress << p; });
    connect(&run, &CollectionRun::ended, this, [this](const RunEnd& e) { end = e; });
}

bool TestCollectionPages::collect(const QString& id, qint64 first, qint64 last, bool continuing) {
    if (!continuing)
        collection.clear();
    CollectionRun run(*fetcher);
    run.setWaitScale(kWaitScale);
    watch(run);
    CollectionRun::Request r = request(id, first);
    r.lastPageWanted = last;
    r.continuing = continuing;
    run.start(r, collection);
    return QTest::qWaitFor([&] { return end.has_value(); }, 10'000) && !run.isRunning();
}

static QStringList pageNumbers(const QList<Harvested>& pages) {
    QStringList out;
    for (const Harvested& page : pages)
        out << QString::number(page.page);
    return out;
}

void TestCollectionPages::lastPage_data() {
    QTest::addColumn<SampleItem>("sample");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("ratingRequests");
    // The last page the progress names while page 2 is read: a JSON list names it.
    QTest::addColumn<qint64>("namedLast");

    SampleItem nullEnd = item("710000000001", 3);
    nullEnd.nullMarkerAfterLastPage = true;
    QTest::newRow("null marker after the last page")
        << nullEnd << qint64(0) << QStringList{"1", "2", "3"} << true << 4 << qint64(0);
    QTest::newRow("json list names its last page")
        << item("710000000002", 3, Form::TaobaoJson) << qint64(0) << QStringList{"1", "2", "3"}
        << true << 3 << qint64(3);
    SampleItem emptyEnd = item("710000000003", 2, Form::TmallJson);
    emptyEnd.claimedPages = 3;
    QTest::newRow("json list empty at its named last page")
        << emptyEnd << qint64(0) << QStringList{"1", "2"} << true << 3 << qint64(3);
    SampleItem quoting = item("710000000007", 3, Form::TaobaoJson);
    quoting.markedComment = QStringLiteral("页面提示x5secdata,rgv587_flag,_____tmd_____");
    QTest::newRow("comments quote a refusal page")
        << quoting << qint64(0) << QStringList{"1", "2", "3"} << true << 3 << qint64(3);
    SampleItem longIds = item("710000000008", 3, Form::TmallJson);
    longIds.idBase = 1234567890123456000;
    QTest::newRow("ids of 19 digits")
        << longIds << qint64(0) << QStringList{"1", "2", "3"} << true << 3 << qint64(3);
    QTest::newRow("loose list repeats its last page")
        << item("710000000004", 3) << qint64(0) << QStringList{"1", "2", "3"} << true << 4
        << qint64(0);
    QTest::newRow("up to the page wanted")
        << item("710000000005", 5) << qint64(2) << QStringList{"1", "2"} << false << 2 << qint64(0);
}

void TestCollectionPages::lastPage() {
    QFETCH(SampleItem, sample);
    QFETCH(qint64, last);
    QFETCH(QStringList, added);
    QFETCH(bool, reached);
    QFETCH(int, ratingRequests);
    QFETCH(qint64, namedLast);
    market.addItem(sample);
    QVERIFY(collect(sample.id, 1, last));
    QVERIFY(endedWithoutStop());
    QCOMPARE(pageNumbers(pages), added);
    QCOMPARE(end->lastPageReached, reached);
    QCOMPARE(collection.firstPage(), added.first().toLongLong());
    QCOMPARE(collection.lastPage(), added.last().toLongLong());
    // The item page once, then one request per rating page.
    QCOMPARE(market.requests.size(), 1 + ratingRequests);
    qint64 records = 0;
    for (const Harvested& page : pages) {
        QCOMPARE(page.ratings, 10);
        records += page.ratings;
    }
    // One buyer per rating.
    QCOMPARE(collection.buyerNames().count(u"\r\n"), records);
    QCOMPARE(collection.records(), records);
    QCOMPARE(progress.last().ratings, records);
    const auto readingPage2 =
        std::find_if(progress.cbegin(), progress.cend(), [](const CollectionRun::Progress& p) {
            return p.page == 2 && p.secondsToNext < 0;
        });
    QVERIFY(readingPage2 != progress.cend());
    QCOMPARE(readingPage2->lastPage, namedLast);
}

void TestCollectionPages::noRatingsOnTheFirstPage() {
    // As a single page's run: the message and the reset, no end of pages to go on from.
    QVERIFY(collect(QStringLiteral("520000000004")));
    QCOMPARE(end->kind, Kind::NoRatings);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, "没有找到购买信息!");
    QVERIFY(endHandling(*end).resetsCollection);
    QVERIFY(!end->lastPageReached);
    QVERIFY(!end->isResumable());

    // Continuing a stopped run, the same page is the item's normal end.
    clearReports();
    QVERIFY(collect(QStringLiteral("520000000004"), 1, 0, true));
    QVERIFY(endedWithoutStop());
    QVERIFY(end->lastPageReached);
    QVERIFY(pages.isEmpty());
}

void TestCollectionPages::startPastTheLastPage_data() {
    QTest::addColumn<SampleItem>("sample");
    QTest::addColumn<qint64>("first");
    SampleItem nullEnd = item("710000000051", 3);
    nullEnd.nullMarkerAfterLastPage = true;
    QTest::newRow("null marker") << nullEnd << qint64(4);
    QTest::newRow("empty json list") << item("710000000052", 3, Form::TaobaoJson) << qint64(5);
}

void TestCollectionPages::startPastTheLastPage() {
    // The resume point of a run stopped just past the end: the item's end, not "no ratings".
    QFETCH(SampleItem, sample);
    QFETCH(qint64, first);
    market.addItem(sample);
    QVERIFY(collect(sample.id, first));
    QVERIFY(pages.isEmpty());
    QCOMPARE(end->kind, Kind::PastItemEnd);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, "已到最后一页,没有更多评价!");
    QCOMPARE(shown.status, "已到最后一页..");
    QVERIFY(end->lastPageReached);
    QCOMPARE(collection.firstPage(), 0);
}

void TestCollectionPages::nothingNewBeforeTheNamedLastPage_data() {
    QTest::addColumn<SampleItem>("sample");
    QTest::addColumn<qint64>("troubled");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("stops");
    SampleItem emptyOnce = item("710000000061", 3, Form::TaobaoJson);
    emptyOnce.emptyListPage = 2;
    emptyOnce.emptyListTimes = 1;
    QTest::newRow("empty list once")
        << emptyOnce << qint64(2) << QStringList{"1", "2", "3"} << false;
    SampleItem emptyBefore = item("710000000062", 2, Form::TmallJson);
    emptyBefore.claimedPages = 9;
    QTest::newRow("empty lists before the named last page")
        << emptyBefore << qint64(3) << QStringList{"1", "2"} << true;
    SampleItem repeating = item("710000000063", 4, Form::TaobaoJson);
    repeating.repeatingPage = 2;
    QTest::newRow("page repeats the page before")
        << repeating << qint64(2) << QStringList{"1"} << true;
}

void TestCollectionPages::nothingNewBeforeTheNamedLastPage() {
    // A page that adds nothing while the list names later pages is tried again like a page
    // that could not be read; the item's end is never guessed from it.
    QFETCH(SampleItem, sample);
    QFETCH(qint64, troubled);
    QFETCH(QStringList, added);
    QFETCH(bool, stops);
    market.addItem(sample);
    QVERIFY(collect(sample.id));
    QCOMPARE(pageNumbers(pages), added);
    const QString asked = QStringLiteral("currentPage=%1&").arg(troubled);
    const auto requests =
        std::count_if(market.requests.cbegin(), market.requests.cend(),
                      [&](const SampleMarket::Request& r) { return r.target.contains(asked); });
    QCOMPARE(requests, stops ? 3 : 2);
    if (!stops) {
        QVERIFY(endedWithoutStop());
        QVERIFY(end->lastPageReached);
        return;
    }
    const QString noNew = QStringLiteral("第%1页没有新的评价..").arg(troubled);
    QCOMPARE(end->kind, Kind::NoNewRatings);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, noNew);
    QCOMPARE(shown.status, noNew);
    QVERIFY(!end->lastPageReached);
    QCOMPARE(end->page, troubled);
}

void TestCollectionPages::refusalThenResume() {
    SampleItem refusing = item("710000000006", 5, Form::TaobaoJson);
    refusing.refusedFromPage = 3;
    market.addItem(refusing);
    QVERIFY(collect(refusing.id));
    QCOMPARE(pageNumbers(pages), QStringList({"1", "2"}));
    QCOMPARE(end->kind, Kind::AccessRefused);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, "淘宝拒绝了访问,请稍后再试!");
    QCOMPARE(shown.status, "第3页被拒绝访问..");
    QVERIFY(!endHandling(*end).resetsCollection);
    QCOMPARE(end->page, 3);
    QVERIFY(!end->lastPageReached);
    QCOMPARE(collection.resumePage(), 3);

    // Later the marketplace answers again, and the run continues where it stopped.
    refusing.refusedFromPage = 0;
    market.addItem(refusing);
    clearReports();
    QVERIFY(collect(refusing.id, 3, 0, true));
    QCOMPARE(pageNumbers(pages), QStringList({"3", "4", "5"}));
    QVERIFY(endedWithoutStop());
    QVERIFY(end->lastPageReached);
    QCOMPARE(collection.records(), 50);
}

void TestCollectionPages::retries_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("status");
    QTest::newRow("read at the third try") << 2 << QStringList{"1", "2", "3"} << QString();
    QTest::newRow("three failures end the run") << 3 << QStringList{"1"} << "第2页读取失败..";
}

void TestCollectionPages::retries() {
    QFETCH(int, failures);
    QFETCH(QStringList, added);
    QFETCH(QString, status);
    SampleItem failing = item(QStringLiteral("71000000001%1").arg(failures), 3, Form::TaobaoJson);
    failing.failingPage = 2;
    failing.failures = failures;
    market.addItem(failing);
    QVERIFY(collect(failing.id));
    QCOMPARE(pageNumbers(pages), added);
    QStringList page2;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target.contains(u"currentPage=2&"))
            page2 << r.target;
    }
    QCOMPARE(page2.size(), 3);
    // Each wait before another try counts down, naming the try it waits for.
    for (const int retry : {1, 2}) {
        QVERIFY(std::any_of(progress.cbegin(), progress.cend(), [&](const auto& p) {
            return p.page == 2 && p.retry == retry && p.secondsToNext >= 0;
        }));
    }
    QVERIFY(std::none_of(progress.cbegin(), progress.cend(),
                         [](const auto& p) { return p.page == 3 && p.retry != 0; }));
    if (status.isEmpty()) {
        QVERIFY(endedWithoutStop());
        return;
    }
    QCOMPARE(end->kind, Kind::RatingPageFailed);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.message, "评价页面读取失败!");
    QCOMPARE(shown.status, status);
    QCOMPARE(end->reason, "empty page");
    QCOMPARE(end->page, 2);
}

void TestCollectionPages::stopDuringPauseAndFetch_data() {
    QTest::addColumn<bool>("duringFetch");
    QTest::addColumn<qint64>("nextPage");
    QTest::newRow("during a pause") << false << qint64(2);
    QTest::newRow("during a fetch") << true << qint64(2);
}

void TestCollectionPages::stopDuringPauseAndFetch() {
    QFETCH(bool, duringFetch);
    QFETCH(qint64, nextPage);
    // Page 2 held back by the marketplace, or a long pause after page 1.
    SampleItem slow = item(duringFetch ? "710000000021" : "710000000022", 5, Form::TaobaoJson);
    slow.heldFromPage = duringFetch ? 2 : 0;
    market.addItem(slow);
    CollectionRun run(*fetcher);
    run.setWaitScale(kWaitScale);
    watch(run);
    CollectionRun::Request r = request(slow.id, 1);
    if (!duringFetch)
        r.minPause = r.maxPause = 60s;
    run.start(r, collection);
    QTRY_COMPARE(pages.size(), 1);
    if (duringFetch) {
        QTRY_VERIFY(market.requests.size() >= 3);
        QTRY_VERIFY(!progress.isEmpty() && progress.last().page == 2 &&
                    progress.last().secondsToNext < 0);
    } else {
        QTRY_VERIFY(!progress.isEmpty() && progress.last().secondsToNext > 0);
        QCOMPARE(progress.last().page, 2);
    }
    run.stopCollecting();
    QVERIFY(end);
    QCOMPARE(end->kind, Kind::Stopped);
    const EndTexts shown = endTexts(*end);
    QCOMPARE(shown.status, "已停止采集..");
    QVERIFY(shown.message.isEmpty());
    QCOMPARE(end->page, nextPage);
    QCOMPARE(collection.lastPage(), 1);
    QVERIFY(!run.isRunning());
    market.releaseHeld();
    QTest::qWait(50);
    QCOMPARE(pages.size(), 1);
}

void TestCollectionPages::pagesNotAWholeNumber_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("zero") << "0";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("word") << "abc";
    QTest::newRow("negative") << "-2";
}

void TestCollectionPages::pagesNotAWholeNumber() {
    QFETCH(QString, page);
    CollectionRun run(*fetcher);
    run.setWaitScale(kWaitScale);
    watch(run);
    CollectionRun::Request r = request(QStringLiteral("520000000001"), 1);
    r.page = pagenumber::wholePage(page).value_or(0);
    run.start(r, collection);
    QVERIFY(end);
    QCOMPARE(end->kind, Kind::PageRefused);
    QCOMPARE(endTexts(*end).message, "输入错误!请输入数字!");
    QVERIFY(!run.isRunning());
}

void TestCollectionPages::ratingsListedTwiceGo() {
    // New ratings push the last two of each page onto the next one: they are listed once.
    SampleItem shifting = item("710000000031", 3, Form::TaobaoJson);
    shifting.repeatedRatings = 2;
    market.addItem(shifting);
    QVERIFY(collect(shifting.id));
    QCOMPARE(pageNumbers(pages), QStringList({"1", "2", "3"}));
    QSet<QString> ids;
    for (qsizetype row = 0; row < collection.rowCount(); ++row) {
        const QString& id = collection.row(row).id;
        QVERIFY(!ids.contains(id));
        ids.insert(id);
    }
    qint64 records = 0;
    for (const Harvested& page : pages)
        records += page.ratings;
    QCOMPARE(records, 30);
    QCOMPARE(collection.records(), 30);
    QCOMPARE(pages[1].ratings, 10);
}

void TestCollectionPages::resumeKnowsWhatWasListed_data() {
    QTest::addColumn<SampleItem>("sample");
    QTest::addColumn<qint64>("stoppedAfter");
    QTest::addColumn<QStringList>("resumed");
    QTest::newRow("loose list repeats its last page")
        << item("710000000041", 3) << qint64(3) << QStringList{};
    SampleItem shifting = item("710000000042", 3, Form::TaobaoJson);
    shifting.repeatedRatings = 2;
    QTest::newRow("ratings shifted onto the next page")
        << shifting << qint64(2) << QStringList{"3"};
}

void TestCollectionPages::resumeKnowsWhatWasListed() {
    // A run stopped after a page, then continued from the next one, lists what one run would.
    QFETCH(SampleItem, sample);
    QFETCH(qint64, stoppedAfter);
    QFETCH(QStringList, resumed);
    market.addItem(sample);
    CollectionRun run(*fetcher);
    run.setWaitScale(kWaitScale);
    watch(run);
    CollectionRun::Request first = request(sample.id, 1);
    first.lastPageWanted = stoppedAfter;
    run.start(first, collection);
    QTRY_VERIFY(end);
    QVERIFY(!end->lastPageReached);
    QList<Harvested> listed = pages;

    clearReports();
    CollectionRun::Request next = request(sample.id, stoppedAfter + 1);
    next.continuing = true;
    run.start(next, collection);
    QTRY_VERIFY(end);
    QVERIFY(endedWithoutStop());
    QVERIFY(end->lastPageReached);
    QCOMPARE(pageNumbers(pages), resumed);
    listed += pages;
    qint64 records = 0;
    for (const Harvested& page : listed)
        records += page.ratings;
    QCOMPARE(records, 30);
    QCOMPARE(collection.records(), 30);
}

void TestCollectionPages::cancelledByAReceiver_data() {
    QTest::addColumn<QString>("signal");
    QTest::newRow("item read") << "itemRead";
    QTest::newRow("page harvested") << "pageAdded";
    QTest::newRow("progress") << "progress";
}

void TestCollectionPages::cancelledByAReceiver() {
    // A receiver that cancels the run hears nothing more of it, nor does anyone else.
    QFETCH(QString, signal);
    CollectionRun run(*fetcher);
    run.setWaitScale(kWaitScale);
    int afterCancel = 0;
    bool cancelled = false;
    const auto count = [&] { afterCancel += cancelled ? 1 : 0; };
    connect(&run, &CollectionRun::started, this, count);
    connect(&run, &CollectionRun::itemRead, this, count);
    connect(&run, &CollectionRun::pageAdded, this, count);
    connect(&run, &CollectionRun::progress, this, count);
    connect(&run, &CollectionRun::ended, this, count);
    const auto cancel = [&] {
        if (!cancelled) {
            cancelled = true;
            run.cancel();
        }
    };
    if (signal == u"itemRead")
        connect(&run, &CollectionRun::itemRead, this, cancel);
    else if (signal == u"pageAdded")
        connect(&run, &CollectionRun::pageAdded, this, cancel);
    else
        connect(&run, &CollectionRun::progress, this, cancel);
    CollectionRun::Request r = request(QStringLiteral("540000000007"), 1);
    r.maxPause = 0ms;
    run.start(r, collection);
    QTRY_VERIFY(cancelled);
    QVERIFY(!run.isRunning());
    QTest::qWait(100);
    QCOMPARE(afterCancel, 0);
}

void TestCollectionPages::endsAtThePageAllKept_data() {
    QTest::addColumn<int>("keptFrom"); // the first page whose ratings are all kept; 0: none
    QTest::addColumn<bool>("singlePage");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("reached");
    QTest::newRow("page 1 kept") << 1 << false << QStringList{"1"} << false;
    QTest::newRow("page 2 kept") << 2 << false << QStringList{"1", "2"} << false;
    // That page is the item's last anyway: the item is whole.
    QTest::newRow("the last page kept") << 3 << false << QStringList{"1", "2", "3"} << true;
    QTest::newRow("none kept") << 0 << false << QStringList{"1", "2", "3"} << true;
    QTest::newRow("one page asked") << 1 << true << QStringList{"1"} << false;
}

void TestCollectionPages::endsAtThePageAllKept() {
    QFETCH(int, keptFrom);
    QFETCH(bool, singlePage);
    QFETCH(QStringList, added);
    QFETCH(bool, reached);
    const SampleItem sample = item(QStringLiteral("710000000090"), 3, Form::TaobaoJson);
    market.addItem(sample);
    CollectionRun run(*fetcher);
    run.setWaitScale(kWaitScale);
    watch(run);
    CollectionRun::Request r = request(sample.id, 1);
    r.singlePage = singlePage;
    r.newOnly = true;
    // The library's count, told as the page is reported: none new from page `keptFrom` on.
    int asked = 0;
    connect(&run, &CollectionRun::pageAdded, &run, [&](qint64, qint64 ratings) {
        if (singlePage)
            return;
        ++asked;
        run.pageCounted(keptFrom != 0 && asked >= keptFrom ? 0 : ratings);
    });
    run.start(r, collection);
    QTRY_VERIFY(end.has_value());
    QVERIFY(endedWithoutStop());
    QCOMPARE(pageNumbers(pages), added);
    // Asked once a page, and never for a single page's run.
    QCOMPARE(asked, singlePage ? 0 : int(added.size()));
    QCOMPARE(end->lastPageReached, reached);
    QVERIFY(!end->isResumable());
    QCOMPARE(collection.isWhole(), reached);
    QCOMPARE(collection.records(), 10 * added.size());
}

QTEST_GUILESS_MAIN(TestCollectionPages)
#include "tst_collection_pages.moc"
