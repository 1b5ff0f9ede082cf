// A whole headless collection run against the sample marketplace on loopback, beside the bare
// fetch of the same item page and rating page from the same server.
#include "collect/HeadlessRun.h"
#include "net/Fetch.h"
#include "tools/SampleMarket.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QString gHost;

QString itemId(int records) {
    return records == 20 ? QStringLiteral("520000000001") : QStringLiteral("520000000005");
}

QString itemLink(int records) {
    return QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, itemId(records));
}

QString ratingAddress(int records) {
    const QString seller =
        records == 20 ? QStringLiteral("2200000001") : QStringLiteral("2200000005");
    return QStringLiteral("http://%1/detail_rate.htm?userNumId=%2&auctionNumId=%3&showContent=1&"
                          "currentPage=1&ismore=0&siteID=7&order=1")
        .arg(gHost, seller, itemId(records));
}

void BM_Run(benchmark::State& state) {
    const int records = int(state.range(0));
    const headless::Options options{itemLink(records)};
    for (auto _ : state) {
        headless::Result result = headless::run(options);
        if (result.outcome != headless::Outcome::Finished || result.buyerNames.size() != records)
            state.SkipWithError("run did not finish");
        benchmark::DoNotOptimize(result);
    }
}

void BM_BareFetch(benchmark::State& state) {
    const int records = int(state.range(0));
    const fetch::Headers header = {{"If-Modified-Since", "0"}};
    for (auto _ : state) {
        fetch::Reply item = fetch::get(itemLink(records), header, fetch::Wait::UserInputBlocked);
        fetch::Reply rating =
            fetch::get(ratingAddress(records), header, fetch::Wait::UserInputBlocked);
        benchmark::DoNotOptimize(item);
        benchmark::DoNotOptimize(rating);
    }
}

BENCHMARK(BM_Run)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetch)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The server answers from this thread while a fetch waits in its own event loop.
    SampleMarket market;
    const quint16 port = market.start();
    if (port == 0)
        return 1;
    gHost = QStringLiteral("127.0.0.1:%1").arg(port);
    qputenv("VANTOR_TAOBAO_HOST", gHost.toUtf8());
    qputenv("VANTOR_RATE_HOST", gHost.toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
