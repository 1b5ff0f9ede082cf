// The analysis of 100,000 ratings (BM_Analysis) against ICU's word break alone over the same
// comments and follow-ups (BM_BareWordBreak), in the same run: finding the words is the part
// the counting cannot avoid.
#include "analysis/Analysis.h"
#include "tools/SamplePages.h"

#include <benchmark/benchmark.h>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace {

constexpr int kRatings = 100'000;

// Ratings as an item's pages give them: the sample marketplace's comments, two years of dates
// and 24 variants, a few of them far more bought than the others.
const QList<Rating>& ratings() {
    static const QList<Rating> made = [] {
        const QList<SampleRating> samples = generatedRatings(kRatings, 23);
        const QStringList colours = {QStringLiteral("黑色"), QStringLiteral("白色"),
                                     QStringLiteral("藏青"), QStringLiteral("浅灰")};
        const QStringList sizes = {QStringLiteral("S"),   QStringLiteral("M"),
                                   QStringLiteral("L"),   QStringLiteral("XL"),
                                   QStringLiteral("2XL"), QStringLiteral("3XL")};
        QList<Rating> out;
        out.reserve(samples.size());
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const SampleRating& sample = samples[i];
            Rating r;
            r.id = QString::number(1'300'000'000'000LL + i);
            r.grade = gradeOf(sample.rating);
            const QDate day = QDate(2026, 11, 28).addDays(-(i * 730 / kRatings));
            r.dateText = day.toString(u"yyyy-MM-dd") + QStringLiteral(" 20:13:05");
            r.date = dateOf(r.dateText, QDate(2026, 12, 31));
            r.comment = sample.comment;
            r.followUp = sample.followUp;
            r.nickname = sample.nick;
            r.credit = sample.credit;
            const qsizetype pick = (i * i) % 97 % 24;
            r.variant =
                QStringLiteral("颜色分类:%1;尺码:%2").arg(colours[pick / 6 % 4], sizes[pick % 6]);
            r.page = 1 + i / 20;
            out.append(r);
        }
        return out;
    }();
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
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU word break");
        return;
    }
    UText text = UTEXT_INITIALIZER;
    const auto breakText = [&](const QString& view) {
        utext_openUChars(&text, reinterpret_cast<const UChar*>(view.utf16()), view.size(), &status);
        words->setText(&text, status);
        qint64 count = 0;
        for (int32_t at = words->first(); at != icu::BreakIterator::DONE; at = words->next())
            ++count;
        return count;
    };
    for (auto _ : state) {
        qint64 boundaries = 0;
        for (const Rating& r : all)
            boundaries += breakText(r.comment) + breakText(r.followUp);
        benchmark::DoNotOptimize(boundaries);
    }
    utext_close(&text);
    state.SetItemsProcessed(state.iterations() * all.size());
}

} // namespace

BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWordBreak)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
