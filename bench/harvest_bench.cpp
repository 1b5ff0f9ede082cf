// Harvesting a rating page against the floor of one scan for the four key delimiters.
#include "collect/Collection.h"
#include "collect/Harvest.h"
#include "tools/SamplePages.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QString& pageOf(int records) {
    static std::map<int, QString> pages;
    auto it = pages.find(records);
    if (it == pages.end())
        it = pages.emplace(records, ratingPage(generatedRatings(records))).first;
    return it->second;
}

void BM_Scan(benchmark::State& state) {
    const QString& page = pageOf(int(state.range(0)));
    for (auto _ : state) {
        harvest::Delimiters found = harvest::findDelimiters(page);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * page.toUtf8().size());
}

// A page's records harvested and added to an item's collection, anonymous buyers unlisted.
void BM_Harvest(benchmark::State& state) {
    const QString& page = pageOf(int(state.range(0)));
    for (auto _ : state) {
        Collection collection;
        const harvest::Delimiters found = harvest::findDelimiters(page);
        collection.addPage(
            1, harvest::harvestPage(page, found, qint64(found.nick.size()), QDate(2026, 12, 31)),
            false);
        benchmark::DoNotOptimize(collection.rowCount());
        // Emptying the collection belongs to the next run's reset, not to this harvest.
        state.PauseTiming();
        collection.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A 1 MiB loose key page of 20,000 records whose credit and rating keys stop after the fifth.
const QString& runOut() {
    static const QString page = runOutPage(20000);
    return page;
}

void BM_ScanRunOut(benchmark::State& state) {
    for (auto _ : state) {
        harvest::Delimiters found = harvest::findDelimiters(runOut());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * runOut().toUtf8().size());
}

// Every record past the fifth repeats its values: they are cut once, not once a record.
void BM_HarvestRunOut(benchmark::State& state) {
    for (auto _ : state) {
        const harvest::Delimiters found = harvest::findDelimiters(runOut());
        QList<Rating> ratings =
            harvest::harvestPage(runOut(), found, qint64(found.nick.size()), QDate(2026, 12, 31));
        benchmark::DoNotOptimize(ratings.size());
    }
}

} // namespace

BENCHMARK(BM_ScanRunOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HarvestRunOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan)->Arg(20)->Arg(2000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Harvest)->Arg(20)->Arg(2000)->Arg(5000)->Arg(30000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
