// The analysis of 100,000 ratings (BM_Analysis) against ICU's word break alone over the same
// comments and follow-ups (BM_BareWordBreak), in the same run: finding the words is the part
// the counting cannot avoid.
#include "analysis/Analysis.h"
#include "bench/BareWordBreak.h"
#include "bench/ItemRatings.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRatings = 100'000;

const QList<Rating>& ratings() {
    static const QList<Rating> made = itemRatings(0, kRatings, kRatings, 23);
    return made;
}

void BM_Analysis(benchmark::State& state) {
    const QList<Rating>& all = ratings();
    for (auto _ : state) {
        const analysis::Analysis figures = analysis::analyse(all);
        benchmark::DoNotOptimize(figures.terms.size());
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}

void BM_BareWordBreak(benchmark::State& state) {
    const QList<Rating>& all = ratings();
    BareWordBreak words;
    if (!words.isValid()) {
        state.SkipWithError("no ICU word break");
        return;
    }
    for (auto _ : state) {
        qint64 boundaries = 0;
        for (const Rating& r : all)
            boundaries += words.boundaries(r.comment) + words.boundaries(r.followUp);
        benchmark::DoNotOptimize(boundaries);
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}

} // namespace

BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWordBreak)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
