// A whole collection run against the sample marketplace on loopback, beside the bare fetch of
// the same item page and rating page from the same server.
#include "collect/CollectionRun.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "tools/SampleMarket.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

// Loopback host and port of the sample market, set by main before any benchmark runs. Every
// address below is built on it.
QString gHost;
// Made by main() with the market's hosts.
fetch::Fetcher* gFetcher = nullptr;

// Only two items exist here: a count of 20 picks the first, and any other count (5000 as
// registered below) picks the second.
QString itemId(int records) {
    return records == 20 ? QStringLiteral("520000000001") : QStringLiteral("520000000005");
}

QString itemLink(int records) {
    return QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, itemId(records));
}

QString ratingAddress(int records) {
    // The seller is chosen by the same rule as itemId, so the rating address always pairs the
    // seller with its own item. Only page 1 is asked for.
    const QString seller =
        records == 20 ? QStringLiteral("2200000001") : QStringLiteral("2200000005");
    return QStringLiteral("http://%1/detail_rate.htm?userNumId=%2&auctionNumId=%3&showContent=1&"
                          "currentPage=1&ismore=0&siteID=7&order=1")
        .arg(gHost, seller, itemId(records));
}

// The benchmark waits in an event loop of its own; the server answers from this thread.
fetch::Result fetchNow(const QString& address) {
    QEventLoop loop;
    fetch::Result result;
    // One nested event loop runs per fetch. The server, on this thread, answers while the loop
    // runs.
    fetch::Reply* reply = gFetcher->get({address, {{"If-Modified-Since", "0"}}});
    // result is captured by reference and is filled inside loop.exec(), before fetchNow returns
    // it.
    QObject::connect(reply, &fetch::Reply::finished, &loop, [&](const fetch::Result& r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    return result;
}

void BM_Run(benchmark::State& state) {
    // The argument is 20 or 5000, as registered below. The run, loop and connection are made once,
    // so each iteration times only start to ended.
    const int records = int(state.range(0));
    CollectionRun run(*gFetcher);
    QEventLoop loop;
    // The ratings are kept, as the window's collection keeps them; their teardown is not the
    // run's.
    Collection kept;
    bool finished = false;
    QObject::connect(&run, &CollectionRun::ended, &loop, [&](const RunEnd& end) {
        finished = end.kind == RunEnd::Kind::Finished;
        loop.quit();
    });
    for (auto _ : state) {
        run.start({itemLink(records), 1, true, QString()}, kept);
        loop.exec();
        // The check and the clearing are left out of the measured time.
        state.PauseTiming();
        // buyerNames holds one CRLF per record, so a finished 5000-record run must show exactly
        // 5000 of them.
        if (!finished || kept.buyerNames().count(u"\r\n") != records)
            state.SkipWithError("run did not finish");
        // Without clearing, each round would add to the last, and the count check would fail from
        // the second round on.
        kept.clear();
        state.ResumeTiming();
    }
}

void BM_BareFetch(benchmark::State& state) {
    const int records = int(state.range(0));
    for (auto _ : state) {
        fetch::Result item = fetchNow(itemLink(records));
        fetch::Result rating = fetchNow(ratingAddress(records));
        if (!item.isPage() || !rating.isPage())
            state.SkipWithError("fetch failed");
        benchmark::DoNotOptimize(item);
        benchmark::DoNotOptimize(rating);
    }
}

// The catalogue's item with 50 rating pages of 20 ratings.
const QString kManyPages = QStringLiteral("560000000009");

void BM_Pages(benchmark::State& state) {
    CollectionRun run(*gFetcher);
    QEventLoop loop;
    // A new collection each time: one that held the pages would add none of them again.
    Collection collection;
    qint64 pages = 0;
    bool reached = false;
    // The item has 50 pages, so a full run counts 50 pageAdded signals.
    QObject::connect(&run, &CollectionRun::pageAdded, &loop, [&] { ++pages; });
    QObject::connect(&run, &CollectionRun::ended, &loop, [&](const RunEnd& end) {
        reached = end.kind == RunEnd::Kind::ItemEnd && end.lastPageReached;
        loop.quit();
    });
    for (auto _ : state) {
        pages = 0;
        CollectionRun::Request request{
            QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, kManyPages), 1, true, QString()};
        request.singlePage = false;
        // With both pauses at zero, no waiting between pages is added to the measured time.
        request.minPause = request.maxPause = std::chrono::milliseconds(0);
        run.start(request, collection);
        loop.exec();
        state.PauseTiming();
        if (!reached || pages != 50)
            state.SkipWithError("the run did not reach page 50");
        collection.clear();
        state.ResumeTiming();
    }
}

void BM_BarePages(benchmark::State& state) {
    for (auto _ : state) {
        fetch::Result item =
            fetchNow(QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, kManyPages));
        benchmark::DoNotOptimize(item);
        for (int page = 1; page <= 50; ++page) {
            fetch::Result rating = fetchNow(
                QStringLiteral("http://%1/detail_rate.htm?userNumId=2200000009&auctionNumId=%2&"
                               "showContent=1&currentPage=%3&ismore=0&siteID=7&order=1")
                    .arg(gHost, kManyPages)
                    .arg(page));
            if (!rating.isPage())
                state.SkipWithError("fetch failed");
            benchmark::DoNotOptimize(rating);
        }
    }
}

// BM_Run and BM_BareFetch take the same two record counts, so their times compare item for item.
BENCHMARK(BM_Run)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetch)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SampleMarket market;
    const quint16 port = market.start();
    // A port of 0 means the market did not start, and the program exits with 1.
    if (port == 0)
        return 1;
    gHost = QStringLiteral("127.0.0.1:%1").arg(port);
    // Only the two hosts used here are pointed at the loopback market. The others stay as the
    // environment sets them.
    hosts::Hosts sample = hosts::fromEnvironment();
    sample.taobao = gHost;
    sample.rate = gHost;
    fetch::Fetcher fetcher(sample);
    // The fetcher lives on main's stack until every benchmark has run.
    gFetcher = &fetcher;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
