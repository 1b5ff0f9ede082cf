// Harvesting a rating page against the floor of one scan for the four key delimiters.
#include "collect/Collection.h"
#include "collect/Harvest.h"
#include "tools/SamplePages.h"

#include <benchmark/benchmark.h>

#include <map>
#include <unordered_set>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

#ifdef __GLIBC__
// Heap in use: the arena's chunks and the blocks mapped on their own.
double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The UTF-16 bytes of the ratings' texts, a text several ratings share counted once.
double textBytes(const QList<Rating>& ratings) {
    std::unordered_set<const QChar*> seen;
    double bytes = 0;
    for (const Rating& r : ratings) {
        for (const QString* text :
             {&r.id, &r.dateText, &r.comment, &r.followUp, &r.nickname, &r.credit, &r.variant}) {
            if (!text->isEmpty() && seen.insert(text->constData()).second)
                bytes += double(text->size()) * sizeof(QChar);
        }
    }
    return bytes;
}

// What a collected rating costs beyond its texts' characters: everything the collection holds
// for it (its place in the list, the listed index, the buyer names, the id set) and the
// strings' own headers. At most 400 bytes: `within` says whether it is.
void BM_RatingBytes(benchmark::State& state) {
    constexpr double kLimit = 400;
    const QString& page = pageOf(int(state.range(0)));
    double perRating = 0;
    double heldPerRating = 0;
    for (auto _ : state) {
        Collection collection;
        const double before = heapInUse();
        {
            const harvest::Delimiters found = harvest::findDelimiters(page);
            collection.addPage(
                1,
                harvest::harvestPage(page, found, qint64(found.nick.size()), QDate(2026, 12, 31)),
                false);
        }
        const double held = heapInUse() - before;
        heldPerRating = held / double(collection.records());
        perRating = (held - textBytes(collection.ratings())) / double(collection.records());
    }
    state.counters["held_per_rating"] = heldPerRating;
    state.counters["bytes_per_rating"] = perRating;
    state.counters["limit"] = kLimit;
    state.counters["within"] = perRating <= kLimit ? 1 : 0;
}
#endif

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
#ifdef __GLIBC__
BENCHMARK(BM_RatingBytes)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
