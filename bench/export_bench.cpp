// Exporting 30,000 rows: the CSV against one QFile::write of the same bytes, and the workbook.
#include "results/TableExport.h"
#include "tools/SamplePages.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Built once, on the first call, and shared by every benchmark, so making the rows is never timed.
// Each of the 30,000 sample ratings becomes ten cells. The first cell counts down from the number
// of ratings: with 30,000 the first row is numbered 30000 and the last 1. The other fixed cells
// are the same in every row.
const QList<QStringList>& table() {
    static const QList<QStringList> rows = [] {
        QList<tableexport::RatingCells> cells;
        const QList<SampleRating> ratings = generatedRatings(30000);
        qsizetype number = ratings.size();
        for (const SampleRating& r : ratings)
            cells.append({QString::number(number--), QStringLiteral("好评"), r.comment, r.nick,
                          r.credit, QStringLiteral("新款双肩包 大容量通勤背包"),
                          QStringLiteral("1"), QStringLiteral("2026-11-10 20:13:05"),
                          QStringLiteral("颜色分类:黑色;尺码:XL"), r.followUp});
        return tableexport::ratingTable(cells);
    }();
    return rows;
}

// One temporary folder serves the whole run. Each benchmark overwrites its own file name in it on
// every iteration, and the folder goes when the static is destroyed at exit.
QTemporaryDir& dir() {
    static QTemporaryDir temporary;
    return temporary;
}

void BM_PlainWrite(benchmark::State& state) {
    // The bytes are made before the loop, so only opening and writing the file is timed. A short
    // write skips the benchmark.
    const QByteArray bytes = tableexport::csvBytes(table());
    const QString path = dir().filePath(QStringLiteral("plain.csv"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_CsvExport(benchmark::State& state) {
    const QString path = dir().filePath(QStringLiteral("table.csv"));
    for (auto _ : state) {
        // Times making the bytes and writing them together, to set beside BM_CsvBytes and
        // BM_PlainWrite.
        if (!tableexport::writeCsv(path, table()))
            state.SkipWithError("export failed");
    }
}

// The CSV's bytes alone, without the file.
void BM_CsvBytes(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray bytes = tableexport::csvBytes(table());
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_XlsxExport(benchmark::State& state) {
    const QString path = dir().filePath(QStringLiteral("table.xlsx"));
    for (auto _ : state) {
        if (!tableexport::writeXlsx(path, QStringLiteral("评价"), table()))
            state.SkipWithError("export failed");
    }
}

} // namespace

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
