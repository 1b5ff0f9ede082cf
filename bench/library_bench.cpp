// The ratings library against Qt SQL alone, each pair in the same run: saving 30,000 ratings
// in pages of 20 through the writer (BM_SavePages) against the same rows through one prepared
// INSERT, one transaction per page (BM_BareInsert); loading an item of 100,000 stored ratings
// (BM_OpenItem) against a bare SELECT of the same rows into Ratings (BM_BareSelect).
#include "library/Library.h"
#include "library/Schema.h"
#include "tools/SamplePages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

namespace schema = library::schema;

const Item kItem{Market::Taobao, QStringLiteral("1001"), QStringLiteral("7"),
                 QStringLiteral("新款双肩包 大容量通勤背包")};

// `count` ratings in pages of 20, as the harvest gives them.
QList<QList<Rating>> pages(int count) {
    const QList<SampleRating> samples = generatedRatings(count);
    QList<QList<Rating>> pages;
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
        r.page = pages.size();
        pages.last().append(r);
    }
    return pages;
}

bool openLibrary(Library& library) {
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
    const Library::RunId run = library.beginRun(kItem, QDateTime::currentDateTime());
    for (const QList<Rating>& page : pages)
        library.savePage(run, page.first().page, page);
    loop.exec();
    return !stopped;
}

// A library file of one item with `count` ratings saved through the library, made once.
QString storedItem(int count) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stored-%1.sqlite").arg(count));
    if (!QFile::exists(path)) {
        Library library(path);
        if (!openLibrary(library) || !saveRun(library, pages(count)))
            return {};
    }
    return path;
}

void BM_SavePages(benchmark::State& state) {
    const QList<QList<Rating>> input = pages(30000);
    for (auto _ : state) {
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
        library.reset();
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}

void BM_BareInsert(benchmark::State& state) {
    const QList<QList<Rating>> input = pages(30000);
    const QString connection = QStringLiteral("bare-insert");
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QTemporaryDir> dir(std::in_place);
        const QString path = dir->filePath(QStringLiteral("ratings.sqlite"));
        {
            // The same file, tables and journal as the library's.
            Library library(path);
            if (!openLibrary(library)) {
                state.SkipWithError("not open");
                break;
            }
        }
        bool failed = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA synchronous = FULL"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT INTO ratings (item, key, rating_id, grade, date_text, date, comment, "
                "follow_up, nickname, credit, variant, page, run, place, first_seen, last_seen) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            state.ResumeTiming();
            for (const QList<Rating>& page : input) {
                query.exec(QStringLiteral("BEGIN IMMEDIATE"));
                for (qsizetype place = 0; place < page.size(); ++place) {
                    const Rating& r = page[place];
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
                    insert.bindValue(13, qint64(place));
                    insert.bindValue(14, now);
                    insert.bindValue(15, now);
                    failed = failed || !insert.exec();
                }
                failed = failed || !query.exec(QStringLiteral("COMMIT"));
            }
            state.PauseTiming();
        }
        QSqlDatabase::removeDatabase(connection);
        dir.reset();
        state.ResumeTiming();
        if (failed) {
            state.SkipWithError("not inserted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}

void BM_OpenItem(benchmark::State& state) {
    const QString path = storedItem(100000);
    const Library library(path);
    for (auto _ : state) {
        const auto loaded = library.loadItem(kItem.market, kItem.itemId);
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
        db.open();
        for (auto _ : state) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(QStringLiteral(
                "SELECT rating_id, grade, date_text, date, comment, follow_up, nickname, credit, "
                "variant, page FROM ratings WHERE item = ?"));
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

// The writer works on its own thread: wall-clock time is what the caller waits.
BENCHMARK(BM_SavePages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenItem)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
