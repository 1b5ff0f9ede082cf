#include "cli/OutputFiles.h"

#include "analysis/AnalyserThread.h"
#include "app/LibraryTexts.h"
#include "cli/ExitStatus.h"
#include "library/Lookup.h"
#include "results/ResultTexts.h"
#include "results/TableExport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <functional>

void say(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

namespace {

// What an output is written from: a run's collection, or a library's reading.
struct OutputSource {
    Item item;
    RunReport report;
    RatingRows rows;
    std::function<OutputTotals()> totals;
    BuyerNames buyers;
};

// Writes through `write` to `path`, or to standard output when there is none.
bool writeTo(const QString& path, const std::function<bool(QIODevice&)>& write) {
    if (path.isEmpty()) {
        QFile out;
        return out.open(stdout, QIODevice::WriteOnly) && write(out) && out.flush() &&
               std::fflush(stdout) == 0;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && write(file) && file.commit();
}

// The rows in `format` to `path`, or to standard output when there is none.
bool writeRows(const OutputSource& source, const QString& format, const QString& path) {
    if (format == u"json")
        return writeTo(path, [&source](QIODevice& to) {
            return writeJson(to, source.item, source.report, source.rows, source.totals,
                             source.buyers);
        });
    if (format != u"csv" && format != u"xlsx")
        return writeTo(path, [&source](QIODevice& to) { return writeTsv(to, source.rows); });
    const QString& title = source.item.title;
    const tableexport::TableRows table = [&](const auto& put) {
        return put(tableexport::tableHeader()) && source.rows([&](const Rating& r, qint64 number) {
            return put(tableexport::ratingRow(tableexport::ratingCells(r, number, title)));
        });
    };
    if (format == u"csv")
        return path.isEmpty()
                   ? writeTo(path,
                             [&table](QIODevice& to) { return tableexport::writeCsvTo(to, table); })
                   : tableexport::writeCsv(path, table);
    qsizetype cut = 0;
    const bool written = tableexport::writeXlsx(path, tableexport::sheetName(title), table, &cut);
    // Excel takes no longer cell: the workbook says so, the CSV keeps them whole.
    if (written && cut > 0)
        say(stderr, texts::TableCellsCut.arg(cut) + u'\n');
    return written;
}

// Writes the figures as JSON.
bool writeAnalysis(const analysis::Analysis& figures, const QString& path) {
    const QByteArray bytes = analysisJson(figures).toUtf8();
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

int exportFailed(const QString& path) {
    say(stderr, QStringLiteral("导出失败!无法写入文件:") + QDir::toNativeSeparators(path) + u'\n');
    return Failed;
}

} // namespace

// Whether the run's end leaves something to write: a single page's run only when it read its
// page, a run over pages whenever it got past its first checks.
bool writesOutput(const RunEnd& end) {
    if (exitStatus(end.kind, 0) == Refused || end.kind == RunEnd::Kind::NoRatings)
        return false;
    return !end.singlePage || end.kind == RunEnd::Kind::Finished;
}

// Writes the rows and the analysis, or says why one could not be written; the exit status.
int writeOutput(const Collection& collection, const RunReport& report, const OutputFiles& to) {
    const OutputSource source{collection.item(), report, rowsOf(collection),
                              [&collection] { return totalsOf(collection); }, buyersOf(collection)};
    if (!writeRows(source, to.format, to.path))
        return exportFailed(to.path);
    // The figures of every rating collected, anonymous buyers' included.
    if (!to.analysisPath.isEmpty() &&
        !writeAnalysis(analysis::analyse(collection.ratings()), to.analysisPath))
        return exportFailed(to.analysisPath);
    return Finished;
}

namespace {

// Writes what `reading` holds as a run over all its pages would have, a row at a time, with
// the analysis counted as the rows go; the exit status. A failed read is the caller's to tell.
int writeFromLibrary(library::StoredReading& reading, bool listAnonymous, const OutputFiles& to) {
    const std::optional<library::StoredCounts> held =
        reading.counts(library::StoredReading::Counting::PagesOnly);
    if (!held)
        return Failed;
    if (held->ratings == 0) {
        say(stderr, QStringLiteral("评价库中没有该商品!\n"));
        return NoRatings;
    }
    const bool whole = reading.whole();
    if (reading.failed())
        return Failed;
    OutputTotals totals{held->ratings, 0, 0, 0, held->firstPage, held->lastPage, whole, 0};
    std::optional<analysis::AnalyserThread> analyser;
    if (!to.analysisPath.isEmpty())
        analyser.emplace();
    RunReport report;
    report.page = held->lastPage;
    report.overPages = true;
    const RatingRows rows = [&](const std::function<bool(const Rating&, qint64)>& put) {
        qint64 number = 0;
        bool written = true;
        totals.good = totals.neutral = totals.bad = 0;
        // Every rating is numbered and counted, the unlisted anonymous ones included.
        const bool read = reading.forEachRating(
            library::RatingOrder::ByPage, library::From::Top, [&](const Rating& r) {
                ++number;
                totals.good += r.grade == Grade::Good;
                totals.neutral += r.grade == Grade::Neutral;
                totals.bad += r.grade == Grade::Bad;
                if (analyser)
                    analyser->add(r);
                if (written && (listAnonymous || !isAnonymous(r)))
                    written = put(r, number);
            });
        return read && written;
    };
    const BuyerNames buyers = [&reading](const std::function<void(const QString&)>& put) {
        return reading.forEachNickname(put);
    };
    const OutputSource source{reading.item(), report, rows, [&totals] { return totals; }, buyers};
    const bool written = writeRows(source, to.format, to.path);
    if (reading.failed())
        return Failed;
    if (!written)
        return exportFailed(to.path);
    if (analyser && !writeAnalysis(analyser->result(), to.analysisPath))
        return exportFailed(to.analysisPath);
    return Finished;
}

} // namespace

// Writes the ratings the library at `path` holds for `item` as a run over all their pages
// would have, leaving the file as it is.
int writeStored(const QString& path, const Item& item, bool listAnonymous, const OutputFiles& to) {
    int status = Failed;
    const library::Lookup found =
        library::lookUp(path, item.market, item.itemId, [&](library::StoredReading& reading) {
            status = writeFromLibrary(reading, listAnonymous, to);
        });
    if (found.problem) {
        say(stderr, libraryFaultText(*found.problem) + u'\n');
        return Failed;
    }
    if (!found.held) {
        say(stderr, QStringLiteral("评价库中没有该商品!\n"));
        return NoRatings;
    }
    return status;
}
