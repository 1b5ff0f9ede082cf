/*
 * Drives an ItemCollector against a local SampleMarket server and a SQLite library in a temporary
 * folder, and checks what each run keeps, reports and skips. initTestCase starts the market once,
 * points every host at it and adds two sample items. init gives each test a fresh folder, library
 * and collector, and cleanup destroys them in reverse order. The collector's ended signal fills
 * end and summary, which collect() polls for. market.requests records each request the server saw,
 * so tests can count or inspect what was fetched.
 */
#include "app/ItemCollector.h"
#include "app/SessionStore.h"
#include "library/Library.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "tools/SampleMarket.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// The service below the window and the collector: what it keeps of a run, tested without either.
class TestItemCollector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pageTextRefused_data();
    void pageTextRefused();
    void onlyNewEndsAtTheLibrarysCount();
    void knownItemSkipsItsPage_data();
    void knownItemSkipsItsPage();
    void onlyNewReadsOnWhenTheLibraryCannotTell_data();
    void onlyNewReadsOnWhenTheLibraryCannotTell();
    void savedOnlyWhenTheLibraryWasOpenAtTheStart();
    void resumesWhereTheRunStopped();
    void storedShownTopFirstThenWhole();
    void storedReadGivenUpIsDropped();
    void storedReadGivenUpWhenTheListIsEmptied_data();
    void storedReadGivenUpWhenTheListIsEmptied();
    void tokenKeptOnlyForItsSession_data();
    void tokenKeptOnlyForItsSession();

private:
    QString link(const QString& id) const {
        return QStringLiteral("http://%1/item.htm?id=%2").arg(host, id);
    }
    // A library in the test's folder and a collector over it, once the library is open.
    void openCollector(std::chrono::milliseconds lockWait = std::chrono::seconds(5));
    // Starts `request` and waits for its report.
    bool collect(const ItemCollector::Request& request);
    // Collects every page of the item without pauses.
    bool collectWhole(const QString& id);

    // The nicknames and numbers of the listed rows, top first.
    QStringList listedRows() const;

    // Both sample items have 3 pages. The first has 10 ratings a page, 30 in all; the big item has
    // 150 a page, 450 in all.
    static constexpr int pages = 3, ratingsPerPage = 10;
    const QString itemId = QStringLiteral("750000000001");
    // More ratings than the top of a list read first.
    const QString bigItemId = QStringLiteral("750000000003");
    // Started once for the whole case; its requests list is cleared before each test, so checks on
    // it see only that test's fetches.
    SampleMarket market;
    QString host;
    // Built once in initTestCase and passed by reference to every collector, so it must outlive
    // each of them.
    std::unique_ptr<fetch::Fetcher> fetcher;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Library> library;
    // Declared after library, so it is destroyed first; cleanup and openCollector also reset it
    // before the library.
    std::unique_ptr<ItemCollector> collector;
    // Set only by the ended handler; empty means the current run has not reported yet.
    std::optional<RunEnd> end;
    ItemCollector::RunSummary summary;
};

void TestItemCollector::initTestCase() {
    // Test mode moves standard paths to test locations, keeping the user's own files out of the
    // run.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_item_collector"));
    qputenv("VANTOR_SESSION_STORE", "file");
    QSettings().clear();
    // A zero port means the market could not listen, and the whole case stops here.
    const quint16 port = market.start();
    QVERIFY(port != 0);
    host = QStringLiteral("127.0.0.1:%1").arg(port);
    hosts::Hosts hosts = hosts::fromEnvironment();
    // Every host the fetcher uses is the local market, so no request leaves the machine.
    hosts.taobao = hosts.rate = hosts.api = host;
    fetcher = std::make_unique<fetch::Fetcher>(hosts);
    SampleItem item;
    item.id = itemId;
    item.sellerId = QStringLiteral("7");
    item.title = QStringLiteral("分页商品");
    item.pages = pages;
    item.ratingsPerPage = ratingsPerPage;
    item.form = SampleItem::Form::TaobaoJson;
    market.addItem(item);
    // The same SampleItem is reused: the second item keeps seller, pages and form, changing only
    // id, title and ratings per page.
    item.id = bigItemId;
    item.title = QStringLiteral("大商品");
    item.ratingsPerPage = 150;
    market.addItem(item);
}

void TestItemCollector::init() {
    // Removing the session file first keeps a session saved by one test out of the next.
    QFile::remove(SessionStore::filePath());
    // A new temporary folder per test, so each library starts empty.
    dir = std::make_unique<QTemporaryDir>();
    openCollector();
    // Cleared after openCollector, so nothing from opening counts toward the test's checks.
    end.reset();
    market.requests.clear();
}

void TestItemCollector::openCollector(std::chrono::milliseconds lockWait) {
    // The old collector was given a pointer to the old library, so it goes before that library is
    // replaced.
    collector.reset();
    library = std::make_unique<Library>(dir->filePath(QStringLiteral("ratings.sqlite")));
    library->setLockWait(lockWait);
    collector = std::make_unique<ItemCollector>(*fetcher, library.get());
    // Scales every pause to a thousandth so multi-page runs finish quickly;
    // resumesWhereTheRunStopped sets it back to 1.
    collector->findChild<CollectionRun*>()->setWaitScale(0.001);
    connect(collector.get(), &ItemCollector::ended, this,
            [this](const RunEnd& e, const ItemCollector::RunSummary& s) {
                end = e;
                summary = s;
            });
    // The spy is made before open() so the libraryOpened signal cannot be missed; its first
    // argument must be true.
    QSignalSpy opened(collector.get(), &ItemCollector::libraryOpened);
    library->open();
    QVERIFY(opened.wait());
    QVERIFY(opened.first().first().toBool());
}

void TestItemCollector::cleanup() {
    // Collector, then library, then folder: the folder's removal deletes the database file, so it
    // goes last.
    collector.reset();
    library.reset();
    dir.reset();
}

bool TestItemCollector::collect(const ItemCollector::Request& request) {
    // end is reset so the wait sees only this run's report; false if none comes within 20 seconds.
    end.reset();
    collector->start(request);
    return QTest::qWaitFor([this] { return end.has_value(); }, 20000);
}

// overPages false asks for a single page, which the refusal must report as singlePage.
void TestItemCollector::pageTextRefused_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("overPages");
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("fraction") << "1.5" << true;
    QTest::newRow("word") << "x" << false;
    QTest::newRow("negative") << "-2" << true;
    QTest::newRow("past the last page") << "100000" << false;
}

void TestItemCollector::pageTextRefused() {
    QFETCH(QString, page);
    QFETCH(bool, overPages);
    ItemCollector::Request request;
    request.link = link(itemId);
    request.page = page;
    request.overPages = overPages;
    collector->start(request);
    // Told before start() returns, and nothing fetched.
    QVERIFY(end);
    QCOMPARE(end->kind, RunEnd::Kind::PageRefused);
    QCOMPARE(end->singlePage, !overPages);
    QVERIFY(!collector->isRunning());
    // The short wait gives any stray request time to reach the market before checking that none
    // did.
    QTest::qWait(20);
    QVERIFY(market.requests.isEmpty());
}

void TestItemCollector::onlyNewEndsAtTheLibrarysCount() {
    ItemCollector::Request request;
    request.link = link(itemId);
    request.overPages = true;
    // From page 2 the run reads pages 2 and 3, so 2 × 10 = 20 new ratings.
    request.minPause = request.maxPause = 0ms;
    request.page = QStringLiteral("2");
    QVERIFY(collect(request));
    QCOMPARE(end->kind, RunEnd::Kind::ItemEnd);
    QCOMPARE(summary.newRatings, std::optional<qint64>(2 * ratingsPerPage));
    QVERIFY(!summary.newOnlyReachedHeld);

    // Page 1 is new; page 2, held, ends the run before page 3 is read.
    request.page = QStringLiteral("1");
    // With newOnly, the run stops at the first page whose ratings the library already holds.
    request.newOnly = true;
    market.requests.clear();
    QVERIFY(collect(request));
    QCOMPARE(end->kind, RunEnd::Kind::ItemEnd);
    QVERIFY(!end->lastPageReached);
    QVERIFY(summary.newOnlyReachedHeld);
    QCOMPARE(summary.newRatings, std::optional<qint64>(ratingsPerPage));
    QCOMPARE(summary.firstPage, 1);
    QCOMPARE(summary.lastPage, 2);
    // 10 new ratings from page 1 plus the 10 held ones of page 2 that ended the run give 20
    // records.
    QCOMPARE(collector->collection().records(), 2 * ratingsPerPage);
    for (const SampleMarket::Request& r : market.requests)
        QVERIFY2(!r.target.contains(u"currentPage=3"), qPrintable(r.target));
    const auto stored = library->loadItem(Market::Taobao, itemId);
    QVERIFY(stored);
    // The library now holds all 30: pages 2 and 3 from the first run and page 1 from this one.
    QCOMPARE(stored->ratings.size(), qsizetype(pages * ratingsPerPage));

    // Asked to, the list then holds the new ratings above every one the library held.
    request.listHeldBelowNew = true;
    QVERIFY(collect(request));
    QVERIFY(summary.newOnlyReachedHeld);
    // Nothing is new now, yet the list shows all 30 ratings the library held.
    QCOMPARE(summary.newRatings, std::optional<qint64>(0));
    QCOMPARE(collector->collection().records(), pages * ratingsPerPage);
}

void TestItemCollector::knownItemSkipsItsPage_data() {
    QTest::addColumn<QString>("knownId"); // the item the run is told of
    QTest::addColumn<int>("requests");
    // An item whose ratings are all held costs one request: its first rating page.
    QTest::newRow("the link's item") << itemId << 1;
    // Told of another item, the run cannot reuse it and makes one more request before the first
    // rating page.
    QTest::newRow("another item") << bigItemId << 2;
}

void TestItemCollector::knownItemSkipsItsPage() {
    QFETCH(QString, knownId);
    QFETCH(int, requests);
    // A whole first run fills the library, so the newOnly run that follows finds nothing new.
    QVERIFY(collectWhole(itemId));
    std::optional<Library::StoredRatings> stored = library->loadItem(Market::Taobao, itemId);
    QVERIFY(stored);
    Item known = stored->item;
    QVERIFY(!known.sellerId.isEmpty());
    // Only the id changes, so each row decides by id alone whether the known item is used.
    known.itemId = knownId;
    ItemCollector::Request request;
    request.link = link(itemId);
    request.overPages = true;
    request.newOnly = true;
    request.minPause = request.maxPause = 0ms;
    request.knownItem = known;
    market.requests.clear();
    QVERIFY(collect(request));
    QCOMPARE(end->kind, RunEnd::Kind::ItemEnd);
    QCOMPARE(summary.newRatings, std::optional<qint64>(0));
    QCOMPARE(market.requests.size(), requests);
    // The trailing '&' makes the match exact, so currentPage=10 or currentPage=12 would not pass.
    QVERIFY(market.requests.last().target.contains(u"currentPage=1&"));
    // In both rows the list's item ends with the stored title and seller.
    QCOMPARE(collector->collection().item().title, stored->item.title);
    QCOMPARE(collector->collection().item().sellerId, stored->item.sellerId);
}

void TestItemCollector::onlyNewReadsOnWhenTheLibraryCannotTell_data() {
    QTest::addColumn<bool>("locked"); // else the item is removed from the library during the run
    QTest::newRow("locked by another program") << true;
    QTest::newRow("item removed") << false;
}

void TestItemCollector::onlyNewReadsOnWhenTheLibraryCannotTell() {
    QFETCH(bool, locked);
    // Held by another connection, the library cannot begin the run's record.
    openCollector(1ms);
    QSignalSpy faults(collector.get(), &ItemCollector::libraryFault);
    {
        // A second, named connection to the same file; the inner block ends its QSqlDatabase and
        // query before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        db.setDatabaseName(dir->filePath(QStringLiteral("ratings.sqlite")));
        QVERIFY(db.open());
        QSqlQuery lock(db);
        // BEGIN IMMEDIATE takes SQLite's write lock until the ROLLBACK after the run; otherwise a
        // single-shot handler removes the item after the first page is added.
        if (locked)
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        else
            connect(
                collector.get(), &ItemCollector::pageAdded, library.get(),
                [this] { library->removeItem(Market::Taobao, itemId); }, Qt::SingleShotConnection);
        ItemCollector::Request request;
        request.link = link(itemId);
        request.overPages = true;
        request.newOnly = true;
        request.minPause = request.maxPause = 0ms;
        QVERIFY(collect(request));
        if (locked)
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // Every page read, as by a run that counts nothing.
    QCOMPARE(end->kind, RunEnd::Kind::ItemEnd);
    QVERIFY(end->lastPageReached);
    QCOMPARE(collector->collection().records(), pages * ratingsPerPage);
    // Only the lock is reported as a library fault; the removed item is not.
    QCOMPARE(faults.size(), locked ? 1 : 0);
}

void TestItemCollector::savedOnlyWhenTheLibraryWasOpenAtTheStart() {
    SampleItem slow;
    slow.id = QStringLiteral("750000000002");
    slow.sellerId = QStringLiteral("7");
    slow.title = QStringLiteral("慢商品");
    slow.ratingsPerPage = 5;
    slow.form = SampleItem::Form::TaobaoJson;
    // Hold makes the market keep back the item page's answer until releaseHeld, so the library can
    // open while it waits.
    slow.itemFault = SampleItem::Fault::Hold;
    market.addItem(slow);
    // A second library in the same folder, not yet open when the run starts.
    Library later(dir->filePath(QStringLiteral("later.sqlite")));
    ItemCollector early(*fetcher, &later);
    std::optional<ItemCollector::RunSummary> reported;
    connect(&early, &ItemCollector::ended, this,
            [&reported](const RunEnd&, const ItemCollector::RunSummary& s) { reported = s; });
    ItemCollector::Request request;
    request.link = link(slow.id);
    // Started before later.open(), so the run begins with no open library.
    early.start(request);
    // The library opens while the item page is on its way.
    QSignalSpy opened(&early, &ItemCollector::libraryOpened);
    later.open();
    QVERIFY(opened.wait());
    market.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(reported.has_value(), 10000);
    // No count of new ratings and nothing stored, though the library opened during the run.
    QVERIFY(!reported->newRatings);
    QVERIFY(!later.loadItem(Market::Taobao, slow.id));
}

bool TestItemCollector::collectWhole(const QString& id) {
    ItemCollector::Request request;
    request.link = link(id);
    request.overPages = true;
    request.minPause = request.maxPause = 0ms;
    return collect(request);
}

// Numbers come from rowNumber, so a shown top keeps the numbers its rows have in the whole list.
QStringList TestItemCollector::listedRows() const {
    const Collection& collection = collector->collection();
    QStringList rows;
    for (qsizetype row = 0; row < collection.rowCount(); ++row)
        rows << QString::number(collection.rowNumber(row)) + u' ' + collection.row(row).nickname;
    return rows;
}

void TestItemCollector::storedShownTopFirstThenWhole() {
    QVERIFY(collectWhole(bigItemId));
    const QStringList collected = listedRows();
    const Collection& collection = collector->collection();
    const qint64 good = collection.good(), neutral = collection.neutral(), bad = collection.bad();
    QCOMPARE(collection.records(), pages * 150);
    // The list shows fewer rows than the 450 records, and the head's named count must equal that
    // row count.
    QVERIFY(collected.size() < collection.records());

    QSignalSpy heads(collector.get(), &ItemCollector::storedHeadRead);
    QSignalSpy whole(collector.get(), &ItemCollector::storedRead);
    // The stored read comes in two steps: storedHeadRead with counts and the top of the list, then
    // storedRead with the whole list.
    collector->showStored(collection.item(), false);
    QVERIFY(heads.wait());
    const auto head = heads.first().first().value<std::optional<Library::StoredHead>>();
    QVERIFY(head);
    // Counted by the library as the whole list counts them.
    QCOMPARE(head->counts.ratings, pages * 150);
    QCOMPARE(head->counts.named, collected.size());
    QCOMPARE(QList<qint64>({head->counts.good, head->counts.neutral, head->counts.bad}),
             QList<qint64>({good, neutral, bad}));
    QCOMPARE(QList<qint64>({head->counts.firstPage, head->counts.lastPage}),
             QList<qint64>({1, pages}));
    QVERIFY(head->whole);
    // The whole read may already have arrived, so the top is checked only while it has not.
    if (whole.isEmpty()) {
        // The top of the list, numbered as in the whole of it.
        const QStringList top = listedRows();
        QVERIFY(!top.isEmpty() && top.size() < collected.size());
        QCOMPARE(top, collected.first(top.size()));
    }
    // wait() fails if storedRead was emitted before it, so a single earlier emission also passes.
    QVERIFY(whole.wait() || whole.size() == 1);
    QCOMPARE(listedRows(), collected);
    QCOMPARE(collector->collection().good(), good);
    QVERIFY(collector->collection().isWhole());
}

void TestItemCollector::storedReadGivenUpIsDropped() {
    QVERIFY(collectWhole(bigItemId));
    const Item big = collector->collection().item();
    QVERIFY(collectWhole(itemId));
    const QStringList small = listedRows();
    const Item item = collector->collection().item();

    QSignalSpy whole(collector.get(), &ItemCollector::storedRead);
    // Two reads in a row: the big item's read is given up when the small item's starts.
    collector->showStored(big, false);
    collector->showStored(item, false);
    QVERIFY(whole.wait());
    // The first read's list never replaces the second's.
    QTest::qWait(300);
    // Exactly one storedRead, and the list is still the small item's.
    QCOMPARE(whole.size(), 1);
    QCOMPARE(collector->collection().item().itemId, itemId);
    QCOMPARE(listedRows(), small);
}

void TestItemCollector::storedReadGivenUpWhenTheListIsEmptied_data() {
    QTest::addColumn<bool>("afterHead");
    QTest::addColumn<QString>("how");
    // Each row empties the list one way, before or after the head has arrived.
    QTest::newRow("cleared before its head") << false << "clear";
    QTest::newRow("cleared after its head") << true << "clear";
    QTest::newRow("list emptied after its head") << true << "clearList";
    QTest::newRow("cancelled before its head") << false << "cancel";
}

void TestItemCollector::storedReadGivenUpWhenTheListIsEmptied() {
    QFETCH(bool, afterHead);
    QFETCH(QString, how);
    QVERIFY(collectWhole(bigItemId));
    const Item big = collector->collection().item();
    QSignalSpy heads(collector.get(), &ItemCollector::storedHeadRead);
    QSignalSpy whole(collector.get(), &ItemCollector::storedRead);
    // The read is left running while the list is emptied.
    collector->showStored(big, false);
    if (afterHead)
        QVERIFY(heads.wait());
    // clear() and cancel() act on the collector, clearList() on its collection alone; every row
    // must end with no rows.
    if (how == u"clear")
        collector->clear();
    else if (how == u"clearList")
        collector->collection().clearList();
    else
        collector->cancel();
    // Whatever the library still sends for it puts nothing back.
    QTest::qWait(500);
    // No whole list arrives, and a head arrives only if it came before the list was emptied.
    QCOMPARE(whole.size(), 0);
    QCOMPARE(heads.size(), afterHead ? 1 : 0);
    QCOMPARE(collector->collection().rowCount(), 0);
}

void TestItemCollector::resumesWhereTheRunStopped() {
    ItemCollector::Request request;
    request.link = link(itemId);
    request.overPages = true;
    // One-second pauses at full scale leave time to stop during the pause after page 1.
    request.minPause = request.maxPause = 1s;
    // Stopped during the pause after page 1.
    collector->findChild<CollectionRun*>()->setWaitScale(1);
    connect(collector.get(), &ItemCollector::progress, collector.get(),
            [this](const CollectionRun::Progress& progress) {
                // Stops at the first progress report that gives a time to the next page.
                if (progress.secondsToNext >= 0)
                    collector->stop();
            });
    QVERIFY(collect(request));
    QCOMPARE(end->kind, RunEnd::Kind::Stopped);
    // Page 1 read, 10 records, so the run resumes at page 2.
    QCOMPARE(collector->collection().resumePage(), 2);
    QCOMPARE(collector->collection().records(), ratingsPerPage);
    // A page text refused on the way keeps the place.
    request.page = QStringLiteral("x");
    QVERIFY(collect(request));
    QCOMPARE(end->kind, RunEnd::Kind::PageRefused);
    QCOMPARE(collector->collection().resumePage(), 2);

    // The same item from that page goes on into the same list.
    request.minPause = request.maxPause = 0ms;
    request.page = QStringLiteral("2");
    QVERIFY(collect(request));
    QCOMPARE(end->kind, RunEnd::Kind::ItemEnd);
    // 30 records in one list, first page still 1, and no resume page once the item ends.
    QCOMPARE(collector->collection().records(), pages * ratingsPerPage);
    QCOMPARE(collector->collection().firstPage(), 1);
    QCOMPARE(collector->collection().resumePage(), 0);
}

void TestItemCollector::tokenKeptOnlyForItsSession_data() {
    QTest::addColumn<int>("change"); // 0: none; 1: cleared; 2: another given
    QTest::newRow("unchanged") << 0;
    QTest::newRow("cleared") << 1;
    QTest::newRow("another given") << 2;
}

void TestItemCollector::tokenKeptOnlyForItsSession() {
    QFETCH(int, change);
    SessionStore& store = collector->sessionStore();
    QSignalSpy loaded(&store, &SessionStore::loaded);
    // The save is written asynchronously; the test waits for loaded before starting the run.
    store.save({QStringLiteral("t=win-secret"), {}});
    QTRY_VERIFY(!loaded.isEmpty());
    ItemCollector::Request request;
    request.link = link(QStringLiteral("590000000020"));
    // The API source uses the saved session, so the kept file can be checked after the run.
    request.source = RatingSource::Api;
    collector->start(request);
    QVERIFY(collector->isRunning());
    // Before any answer comes, the shopper clears the session or gives another one.
    if (change == 1)
        store.clear();
    else if (change == 2)
        store.save({QStringLiteral("t=other-account"), {}});
    // The run ends before the session is written back, so the test also waits for saving to
    // finish.
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 20000);
    QTRY_VERIFY(!collector->isSavingSession());
    QCOMPARE(end->kind, RunEnd::Kind::Finished);
    QFile kept(SessionStore::filePath());
    // A cleared session leaves no file, even after the run.
    if (change == 1) {
        QVERIFY(!kept.exists());
        return;
    }
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QString held = QString::fromUtf8(kept.readAll());
    // A session given during the run is kept as given; an unchanged one keeps the saved text with
    // a field the run added after it.
    if (change == 2)
        QCOMPARE(held, QStringLiteral("t=other-account"));
    else
        QVERIFY2(held.startsWith(u"t=win-secret; _m_h5_tk="), qPrintable(held));
}

// Runs the tests under a QCoreApplication, so signals and waits have an event loop but no GUI is
// needed.
QTEST_GUILESS_MAIN(TestItemCollector)
#include "tst_item_collector.moc"
