// The ratings library against Qt SQL alone, each pair in the same run: saving 30,000 ratings
// in pages of 20 through the writer (BM_SavePages) against the same rows through one prepared
// INSERT, one transaction per page (BM_BareInsert); loading an item of 100,000 stored ratings
// (BM_OpenItem) against a bare SELECT of the same rows into Ratings (BM_BareSelect).
// A library of a million ratings: the collector's --from-db to CSV (BM_FromDbCsv) against a bare
// SELECT of the same columns in the same order written as CSV (BM_BareSelectCsv), at most 1.5x;
// --from-db to JSON (BM_FromDbJson) at most 2x the CSV; --from-db --analysis (BM_FromDbAnalysis)
// at most 2x ICU's word break alone over the same comments (BM_MillionWordBreak).
#include "bench/BareWordBreak.h"
#include "bench/MillionLibrary.h"
#include "library/Library.h"
#include "library/Schema.h"
#include "tools/SamplePages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

namespace schema = library::schema;

// Every stored rating is filed under this item, and BM_OpenItem loads it back by its market and
// item id.
const Item kItem{Market::Taobao, QStringLiteral("1001"), QStringLiteral("7"),
                 QStringLiteral("新款双肩包 大容量通勤背包")};

// `count` ratings in pages of 20, as the harvest gives them.
QList<QList<Rating>> pages(int count) {
    const QList<SampleRating> samples = generatedRatings(count);
    QList<QList<Rating>> pages;
    // A new page starts whenever the index is a multiple of 20, so 30,000 samples give 1,500
    // pages. The ids 8,800,000,000 + i are distinct for every rating.
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (i % 20 == 0)
            pages.append(QList<Rating>());
        const SampleRating& sample = samples[i];
        Rating r;
        r.id = QString::number(8'800'000'000LL + i);
        r.grade = gradeOf(sample.rating);
        r.dateText = QStringLiteral("2026-11-10 20:13:05");
        r.date = QDate(2026, 11, 10);
        r.comment = sample.comment;
        r.followUp = sample.followUp;
        r.nickname = sample.nick;
        r.credit = sample.credit;
        r.variant = QStringLiteral("颜色分类:黑色;尺码:XL");
        // Read after the page is appended, so page numbers start at 1: rating 0 lands on page 1
        // and rating 20 on page 2.
        r.page = pages.size();
        pages.last().append(r);
    }
    return pages;
}

bool openLibrary(Library& library) {
    // Blocks in a local event loop until the library emits opened. Returns whether the library can
    // save.
    QEventLoop loop;
    bool saving = false;
    QObject::connect(&library, &Library::opened, &loop, [&](const Library::Opening& opening) {
        saving = opening.saving;
        loop.quit();
    });
    library.open();
    loop.exec();
    return saving;
}

// Saves the pages as one run and waits until the last one is committed.
bool saveRun(Library& library, const QList<QList<Rating>>& pages) {
    // Counts pageSaved signals and quits once every page is in, or as soon as saving stops. The
    // loop is the context of both connections, so they are dropped when it is destroyed on return.
    QEventLoop loop;
    qsizetype saved = 0;
    bool stopped = false;
    QObject::connect(&library, &Library::pageSaved, &loop, [&] {
        if (++saved == pages.size())
            loop.quit();
    });
    QObject::connect(&library, &Library::savingStopped, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    // The run begins before any page. Each page is saved under its first rating's page number,
    // which pages() always fills.
    const Library::RunId run = library.beginRun(kItem, QDateTime::currentDateTime());
    for (const QList<Rating>& page : pages)
        library.savePage(run, page.first().page, page);
    loop.exec();
    return !stopped;
}

// A library file of one item with `count` ratings saved through the library, made once.
QString storedItem(int count) {
    // The folder lives for the whole program. A file made for one count, such as
    // stored-100000.sqlite, is therefore reused by BM_OpenItem and by BM_BareSelect. An existing
    // file is returned as it stands.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stored-%1.sqlite").arg(count));
    if (!QFile::exists(path)) {
        // The library is destroyed at the end of this block, before the path is returned.
        Library library(path);
        if (!openLibrary(library) || !saveRun(library, pages(count)))
            return {};
    }
    return path;
}

void BM_SavePages(benchmark::State& state) {
    const QList<QList<Rating>> input = pages(30000);
    for (auto _ : state) {
        // Setup is paused. Each iteration gets a fresh folder and library, so every run saves into
        // an empty file. Opening the library is not timed.
        state.PauseTiming();
        std::optional<QTemporaryDir> dir(std::in_place);
        auto library = std::make_unique<Library>(dir->filePath(QStringLiteral("ratings.sqlite")));
        const bool open = openLibrary(*library);
        state.ResumeTiming();
        if (!open || !saveRun(*library, input)) {
            state.SkipWithError("not saved");
            break;
        }
        state.PauseTiming();
        // The library goes before its folder, so its file is closed before the folder is removed.
        library.reset();
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}

void BM_BareInsert(benchmark::State& state) {
    const QList<QList<Rating>> input = pages(30000);
    // A named connection keeps this benchmark apart from the default one, and lets removeDatabase
    // drop it once all its handles are gone.
    const QString connection = QStringLiteral("bare-insert");
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QTemporaryDir> dir(std::in_place);
        const QString path = dir->filePath(QStringLiteral("ratings.sqlite"));
        {
            // The same file, tables and journal as the library's.
            Library library(path);
            // This library is destroyed when the block ends, before the bare connection opens the
            // same file.
            if (!openLibrary(library)) {
                state.SkipWithError("not open");
                break;
            }
        }
        bool failed = false;
        {
            // The database and query objects live only inside this block. This lets removeDatabase
            // run afterwards with no handle still using the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            // This connection runs with SQLite's FULL sync level.
            query.exec(QStringLiteral("PRAGMA synchronous = FULL"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT INTO ratings (item, key, rating_id, grade, date_text, date, comment, "
                "follow_up, nickname, credit, variant, page, run, place, first_seen, last_seen) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // One timestamp is used for first_seen and last_seen of every row.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            state.ResumeTiming();
            for (const QList<Rating>& page : input) {
                // One transaction per page: 20 rows each, and 1,500 commits for 30,000 ratings.
                query.exec(QStringLiteral("BEGIN IMMEDIATE"));
                for (qsizetype place = 0; place < page.size(); ++place) {
                    const Rating& r = page[place];
                    // The item and the run are bound as 1. The key and rating_id both carry the
                    // rating's id.
                    insert.bindValue(0, 1);
                    insert.bindValue(1, r.id);
                    insert.bindValue(2, r.id);
                    insert.bindValue(3, schema::gradeValue(r.grade));
                    insert.bindValue(4, schema::textValue(r.dateText));
                    insert.bindValue(5, schema::dateValue(r.date));
                    insert.bindValue(6, schema::textValue(r.comment));
                    insert.bindValue(7, schema::textValue(r.followUp));
                    insert.bindValue(8, schema::textValue(r.nickname));
                    insert.bindValue(9, schema::textValue(r.credit));
                    insert.bindValue(10, schema::textValue(r.variant));
                    insert.bindValue(11, r.page);
                    insert.bindValue(12, 1);
                    // The place is the rating's position within its page, 0 to 19.
                    insert.bindValue(13, qint64(place));
                    insert.bindValue(14, now);
                    insert.bindValue(15, now);
                    // After the first failure, failed stays true and the short-circuit skips every
                    // later insert and commit. The loop still walks the remaining pages.
                    failed = failed || !insert.exec();
                }
                failed = failed || !query.exec(QStringLiteral("COMMIT"));
            }
            // Timing is paused before the connection and the folder are torn down.
            state.PauseTiming();
        }
        QSqlDatabase::removeDatabase(connection);
        dir.reset();
        state.ResumeTiming();
        // The error is checked only after cleanup, so the connection is removed and the folder
        // deleted before the loop is left.
        if (failed) {
            state.SkipWithError("not inserted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}

void BM_OpenItem(benchmark::State& state) {
    // The first benchmark that asks makes the 100,000-rating file, outside the timed loop.
    const QString path = storedItem(100000);
    const Library library(path);
    for (auto _ : state) {
        const auto loaded = library.loadItem(kItem.market, kItem.itemId);
        // An empty result or a wrong count stops the benchmark rather than timing a partial load.
        if (!loaded || loaded->ratings.size() != 100000) {
            state.SkipWithError("not loaded");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_BareSelect(benchmark::State& state) {
    const QString path = storedItem(100000);
    const QString connection = QStringLiteral("bare-select");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // One connection is opened for all iterations; each iteration times preparing, running and
        // reading the query.
        db.open();
        for (auto _ : state) {
            QSqlQuery query(db);
            // Forward-only, so Qt need not keep rows already read.
            query.setForwardOnly(true);
            query.prepare(QStringLiteral(
                "SELECT rating_id, grade, date_text, date, comment, follow_up, nickname, credit, "
                "variant, page FROM ratings WHERE item = ?"));
            // Binds the item as 1, matching the value BM_BareInsert writes.
            query.addBindValue(1);
            query.exec();
            QList<Rating> ratings;
            while (query.next()) {
                Rating r;
                r.id = query.value(0).toString();
                r.grade = schema::gradeFrom(query.value(1));
                r.dateText = query.value(2).toString();
                r.date = schema::dateFrom(query.value(3));
                r.comment = query.value(4).toString();
                r.followUp = query.value(5).toString();
                r.nickname = query.value(6).toString();
                r.credit = query.value(7).toString();
                r.variant = query.value(8).toString();
                r.page = query.value(9).toLongLong();
                ratings.append(std::move(r));
            }
            if (ratings.size() != 100000) {
                state.SkipWithError("not selected");
                break;
            }
            benchmark::DoNotOptimize(ratings);
        }
    }
    QSqlDatabase::removeDatabase(connection);
    state.SetItemsProcessed(state.iterations() * 100000);
}

// The collector's read of the million ratings into `format`, written to a file.
void fromDb(benchmark::State& state, const QStringList& options) {
    // The million-rating library is made on the first call that needs it, before any timing.
    const QString path = millionLibrary();
    if (path.isEmpty()) {
        state.SkipWithError("no library of a million ratings");
        return;
    }
    // Each iteration overwrites the same rows file in this folder.
    const QTemporaryDir out;
    for (auto _ : state) {
        QProcess collector;
        // The collector's errors show on this program's stderr; its standard output is left
        // unread.
        collector.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments: the library path, --from-db, the output file, then the format options, and
        // the item link last.
        collector.start(QStringLiteral(VANTOR_COLLECT_PATH),
                        QStringList{QStringLiteral("--db"), path, QStringLiteral("--from-db"),
                                    QStringLiteral("--output"),
                                    out.filePath(QStringLiteral("rows"))} +
                            options + QStringList{millionItemLink()});
        // No timeout. A non-zero exit code skips the benchmark.
        if (!collector.waitForFinished(-1) || collector.exitCode() != 0) {
            state.SkipWithError("the collector failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}

void BM_FromDbCsv(benchmark::State& state) {
    fromDb(state, {QStringLiteral("--format"), QStringLiteral("csv")});
}

void BM_FromDbJson(benchmark::State& state) {
    fromDb(state, {QStringLiteral("--format"), QStringLiteral("json")});
}

void BM_FromDbAnalysis(benchmark::State& state) {
    // The folder outlives fromDb, so the analysis file has somewhere to go in every iteration.
    const QTemporaryDir out;
    fromDb(state, {QStringLiteral("--format"), QStringLiteral("tsv"), QStringLiteral("--analysis"),
                   out.filePath(QStringLiteral("figures.json"))});
}

// A cell of the plain CSV: quoted where it holds a comma, a quote or a line break.
QByteArray plainCell(const QString& text) {
    // A cell with a comma, quote or line break is wrapped in quotes with its quotes doubled: a,"b"
    // becomes "a,""b""". Plain text such as ok is left as it is.
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
}

void BM_BareSelectCsv(benchmark::State& state) {
    const QString path = millionLibrary();
    if (path.isEmpty()) {
        state.SkipWithError("no library of a million ratings");
        return;
    }
    const QTemporaryDir out;
    const QString connection = QStringLiteral("bare-select-csv");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Opened read-only, so nothing is written to the shared million-rating file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        for (auto _ : state) {
            // WriteOnly truncates the file, so each iteration writes it anew.
            QFile file(out.filePath(QStringLiteral("bare.csv")));
            file.open(QIODevice::WriteOnly);
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // The subquery finds the item's row by its item id. The order puts the highest page
            // first, and within a page the latest run and the highest place first.
            query.prepare(QStringLiteral(
                "SELECT grade, comment, nickname, credit, page, date_text, variant, follow_up "
                "FROM ratings WHERE item = (SELECT id FROM items WHERE item_id = ?) "
                "ORDER BY page DESC, run DESC, place DESC"));
            query.addBindValue(millionItem().itemId);
            query.exec();
            qint64 rows = 0;
            while (query.next()) {
                // The first column numbers the rows from 1, and each of the eight cells follows a
                // comma. Row 1 starts "1,", and every line ends in CRLF.
                QByteArray line = QByteArray::number(++rows);
                for (int c = 0; c < 8; ++c)
                    line += ',' + plainCell(query.value(c).toString());
                file.write(line + "\r\n");
            }
            // Every million-rating item must give exactly a million rows, or the benchmark is
            // skipped.
            if (rows != kMillion) {
                state.SkipWithError("not selected");
                break;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    state.SetItemsProcessed(state.iterations() * kMillion);
}

void BM_MillionWordBreak(benchmark::State& state) {
    const QString path = millionLibrary();
    BareWordBreak words;
    // Both the library and ICU are checked before any work.
    if (path.isEmpty() || !words.isValid()) {
        state.SkipWithError("no library of a million ratings or no ICU word break");
        return;
    }
    QStringList texts;
    const QString connection = QStringLiteral("word-break");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Every rating in the file is read with no item filter, two texts each, before the loop,
        // so only the word break is timed.
        query.exec(QStringLiteral("SELECT comment, follow_up FROM ratings"));
        while (query.next())
            texts << query.value(0).toString() << query.value(1).toString();
    }
    // Called after the block, once the database copy is destroyed.
    QSqlDatabase::removeDatabase(connection);
    for (auto _ : state) {
        qint64 boundaries = 0;
        for (const QString& text : std::as_const(texts))
            boundaries += words.boundaries(text);
        benchmark::DoNotOptimize(boundaries);
    }
    // Counted per rating, not per text, to match the other million-rating benchmarks.
    state.SetItemsProcessed(state.iterations() * kMillion);
}

// The writer works on its own thread: wall-clock time is what the caller waits.
BENCHMARK(BM_SavePages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenItem)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each iteration reads a million ratings, so the iterations are fixed at three, or one where ICU
// runs over every text.
BENCHMARK(BM_BareSelectCsv)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FromDbCsv)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FromDbJson)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionWordBreak)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FromDbAnalysis)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The application object exists for the whole run, since the event loops, signals and QProcess
    // used by the benchmarks need one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
