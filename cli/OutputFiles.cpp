#include "cli/OutputFiles.h"

#include "app/LibraryTexts.h"
#include "app/StoredCollection.h"
#include "cli/ExitStatus.h"
#include "library/Lookup.h"
#include "results/ResultTexts.h"
#include "results/TableExport.h"

#include <QDir>
#include <QSaveFile>

void say(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

namespace {

// Writes the collected rows in `format` to `path`, or to standard output when there is none.
bool writeCollected(const Collection& collection, const RunReport& report, const QString& format,
                    const QString& path) {
    QByteArray bytes;
    if (format == u"csv" || format == u"xlsx") {
        QList<tableexport::RatingCells> cells;
        cells.reserve(collection.rowCount());
        for (qsizetype row = 0; row < collection.rowCount(); ++row)
            cells << tableexport::ratingCells(collection.row(row), collection.rowNumber(row),
                                              collection.item().title);
        const QList<QStringList> table = tableexport::ratingTable(cells);
        if (format == u"xlsx") {
            qsizetype cut = 0;
            const bool written = tableexport::writeXlsx(
                path, tableexport::sheetName(collection.item().title), table, &cut);
            // Excel takes no longer cell: the workbook says so, the CSV keeps them whole.
            if (written && cut > 0)
                say(stderr, texts::TableCellsCut.arg(cut) + u'\n');
            return written;
        }
        if (!path.isEmpty())
            return tableexport::writeCsv(path, table);
        bytes = tableexport::csvBytes(table);
    } else {
        bytes = (format == u"json" ? jsonDocument(collection, report) : tsv(collection)).toUtf8();
    }
    if (path.isEmpty())
        return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
                   size_t(bytes.size()) &&
               std::fflush(stdout) == 0;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Writes the figures of every rating collected, anonymous buyers' included, as JSON.
bool writeAnalysis(const Collection& collection, const QString& path) {
    const QByteArray bytes = analysisJson(analysis::analyse(collection.ratings())).toUtf8();
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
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
    QString failed;
    if (!writeCollected(collection, report, to.format, to.path))
        failed = to.path;
    else if (!to.analysisPath.isEmpty() && !writeAnalysis(collection, to.analysisPath))
        failed = to.analysisPath;
    else
        return Finished;
    say(stderr,
        QStringLiteral("导出失败!无法写入文件:") + QDir::toNativeSeparators(failed) + u'\n');
    return Failed;
}

// Writes the ratings the library at `path` holds for `item` as a run over all their pages
// would have, leaving the file as it is.
int writeStored(const QString& path, const Item& item, bool listAnonymous, const OutputFiles& to) {
    const library::Lookup found = library::lookUp(path, item.market, item.itemId);
    if (found.problem) {
        say(stderr, libraryFaultText(*found.problem) + u'\n');
        return Failed;
    }
    const std::optional<Library::StoredRatings>& stored = found.stored;
    if (!stored || stored->ratings.isEmpty()) {
        say(stderr, QStringLiteral("评价库中没有该商品!\n"));
        return NoRatings;
    }
    Collection collection;
    fillWithStored(collection, *stored, listAnonymous, StoredOrder::ByPage);
    RunReport report;
    report.page = collection.lastPage();
    report.overPages = true;
    return writeOutput(collection, report, to);
}
