// vantor-collect: a collection run without a window, for scripts and batch use.
#include "app/EndTexts.h"
#include "app/LibraryTexts.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "collect/CollectionRun.h"
#include "collect/Messages.h"
#include "library/Library.h"
#include "library/Lookup.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "net/SessionFile.h"
#include "net/SessionStore.h"
#include "results/ResultTexts.h"
#include "results/TableExport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#define VANTOR_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define VANTOR_ISATTY(fd) isatty(fd)
#endif

namespace {

enum ExitStatus { Finished = 0, Refused = 2, NoRatings = 3, Failed = 4, SignalBase = 128 };

// The signal that asked the run to stop; 0 while none has.
volatile std::sig_atomic_t interruptedBy = 0;

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int exitStatus(RunEnd::Kind kind) {
    using Kind = RunEnd::Kind;
    switch (kind) {
    case Kind::Finished:
    case Kind::ItemEnd:
    case Kind::PastItemEnd:
        return Finished;
    case Kind::EmptyLink:
    case Kind::BadAddress:
    case Kind::NoItemId:
    case Kind::ShortLink:
    case Kind::PageRefused:
    case Kind::NoSession:
        return Refused;
    case Kind::NoRatings:
        return NoRatings;
    case Kind::Stopped:
        return SignalBase + int(interruptedBy == 0 ? SIGINT : interruptedBy);
    case Kind::ItemPageFailed:
    case Kind::RatingPageFailed:
    case Kind::NotUnderstood:
    case Kind::AccessRefused:
    case Kind::LoginNeeded:
    case Kind::NoNewRatings:
    case Kind::TokenFailed:
        break;
    }
    return Failed;
}

// Whether the run's end leaves something to write: a single page's run only when it read its
// page, a run over pages whenever it got past its first checks.
bool writesOutput(const RunEnd& end) {
    if (exitStatus(end.kind) == Refused || end.kind == RunEnd::Kind::NoRatings)
        return false;
    return !end.singlePage || end.kind == RunEnd::Kind::Finished;
}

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
                write(stderr, texts::TableCellsCut.arg(cut) + u'\n');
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

// Where the output goes: the rows in a format, to a file or standard output, and the analysis
// to a file of its own where one is asked for.
struct OutputFiles {
    QString format;
    QString path;
    QString analysisPath;
};

// Writes the rows and the analysis, or says why one could not be written; the exit status.
int writeOutput(const Collection& collection, const RunReport& report, const OutputFiles& to) {
    QString failed;
    if (!writeCollected(collection, report, to.format, to.path))
        failed = to.path;
    else if (!to.analysisPath.isEmpty() && !writeAnalysis(collection, to.analysisPath))
        failed = to.analysisPath;
    else
        return Finished;
    write(stderr,
          QStringLiteral("导出失败!无法写入文件:") + QDir::toNativeSeparators(failed) + u'\n');
    return Failed;
}

// Writes the ratings the library at `path` holds for `item` as a run over all their pages
// would have, leaving the file as it is.
int writeStored(const QString& path, const Item& item, bool listAnonymous, const OutputFiles& to) {
    const library::Lookup found = library::lookUp(path, item.market, item.itemId);
    if (found.problem) {
        write(stderr, libraryFaultText(*found.problem) + u'\n');
        return Failed;
    }
    const std::optional<Library::StoredRatings>& stored = found.stored;
    if (!stored || stored->ratings.isEmpty()) {
        write(stderr, QStringLiteral("评价库中没有该商品!\n"));
        return NoRatings;
    }
    // The library lists them last first; the pages of several runs go in page order.
    QList<Rating> ratings(stored->ratings.crbegin(), stored->ratings.crend());
    std::stable_sort(ratings.begin(), ratings.end(),
                     [](const Rating& a, const Rating& b) { return a.page < b.page; });
    Collection collection;
    collection.setItem(stored->item);
    collection.addStored(std::move(ratings), listAnonymous);
    collection.setLastPageReached(stored->whole);
    RunReport report;
    report.page = collection.lastPage();
    report.overPages = true;
    return writeOutput(collection, report, to);
}

#ifdef SIGHUP
constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int stopSignals[] = {SIGINT, SIGTERM};
#endif

QString endText(const RunEnd& end) {
    const EndTexts shown = endTexts(end);
    const QString message = shown.message.isEmpty() ? shown.status : shown.message;
    if (end.reason.isEmpty())
        return message + u'\n';
    return message + u' ' + end.reason + u'\n';
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails as on a full disk, and is told as such, instead
    // of the signal ending the collector without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    // The same names as the window's, so that the session it keeps is found.
    QCoreApplication::setOrganizationName(QStringLiteral("Mavro"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Collects the buyer ratings of a Taobao or Tmall item: one rating page, "
                       "or a range of pages."));
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Rating page to collect (default 1)."),
                                  QStringLiteral("TEXT"), QStringLiteral("1"));
    const QCommandLineOption pages(
        QStringLiteral("pages"),
        QStringLiteral("Pages A to B, or from A to the item's last page (A-)."),
        QStringLiteral("A-B|A-"));
    const QCommandLineOption delay(
        QStringLiteral("delay"),
        QStringLiteral("Pause between pages in seconds, MIN-MAX (default 3-6; 0: none)."),
        QStringLiteral("MIN-MAX"), QStringLiteral("3-6"));
    const QCommandLineOption keepAnonymous(QStringLiteral("keep-anonymous"),
                                           QStringLiteral("Keep the rows of anonymous buyers."));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Output format: tsv (default), json, csv, or xlsx (needs --output)."),
        QStringLiteral("tsv|json|csv|xlsx"), QStringLiteral("tsv"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write to FILE instead of standard output."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption cookies(
        QStringLiteral("cookies"),
        QStringLiteral("The login session: a cookies.txt file, or a file holding the Cookie "
                       "header of a logged-in browser. Without it, the one the window keeps."),
        QStringLiteral("FILE"));
    const QCommandLineOption noCookies(QStringLiteral("no-cookies"),
                                       QStringLiteral("Send no login session."));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("The ratings library to save the run to, instead of the window's."),
        QStringLiteral("FILE"));
    const QCommandLineOption noDb(QStringLiteral("no-db"),
                                  QStringLiteral("Save the run to no ratings library."));
    const QCommandLineOption fromDb(
        QStringLiteral("from-db"),
        QStringLiteral("Write the ratings the library holds for the item, fetching nothing."));
    const QCommandLineOption newOnly(
        QStringLiteral("new-only"),
        QStringLiteral("With --pages: stop after the first page whose ratings the library holds "
                       "all."));
    const QCommandLineOption analysisFile(
        QStringLiteral("analysis"),
        QStringLiteral("Also write the ratings' figures to FILE as JSON: the grades per month, "
                       "the most rated variants, and the terms neutral and bad ratings use more "
                       "than good ones."),
        QStringLiteral("FILE"));
    const QCommandLineOption source(
        QStringLiteral("source"),
        QStringLiteral("Where the ratings are read: pages, the item's rating pages (default), or "
                       "api, the marketplace's signed rating API, which needs a login session."),
        QStringLiteral("pages|api"), QStringLiteral("pages"));
    const QCommandLineOption appKey(
        QStringLiteral("app-key"),
        QStringLiteral("The rating API's app key (default: the window's setting, else the one "
                       "the marketplace's pages publish)."),
        QStringLiteral("KEY"));
    parser.addOptions({page, pages, delay, keepAnonymous, format, output, analysisFile, cookies,
                       noCookies, db, noDb, fromDb, newOnly, source, appKey});
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("The item link."));

    if (!parser.parse(app.arguments())) {
        write(stderr, parser.errorText() + u'\n');
        return Refused;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Finished);
    // A page the window's page box would refuse: its message, then the page at fault.
    const QString pageRefused = parser.isSet(pages)  ? pageRangeRefusal(parser.value(pages))
                                : parser.isSet(page) ? pageRefusal(parser.value(page))
                                                     : QString();
    if (!pageRefused.isEmpty()) {
        write(stderr, texts::NotANumber + u' ' + pageRefused + u'\n');
        return Refused;
    }
    const QString formatName = parser.value(format);
    const bool overPages = parser.isSet(pages);
    const std::optional<PageRange> range =
        overPages ? parsePageRange(parser.value(pages)) : std::nullopt;
    const std::optional<PauseRange> pause = parsePauseRange(parser.value(delay));
    static const QStringList formats = {QStringLiteral("tsv"), QStringLiteral("json"),
                                        QStringLiteral("csv"), QStringLiteral("xlsx")};
    const OutputFiles outputFiles{formatName, parser.value(output), parser.value(analysisFile)};
    if (parser.positionalArguments().size() != 1 || !formats.contains(formatName) ||
        (overPages && !range) || !pause || (overPages && parser.isSet(page)) ||
        (formatName == u"xlsx" && outputFiles.path.isEmpty()) ||
        (parser.isSet(analysisFile) && outputFiles.analysisPath.isEmpty()) ||
        (parser.isSet(cookies) && parser.isSet(noCookies)) ||
        (parser.isSet(db) && parser.isSet(noDb)) ||
        (parser.isSet(fromDb) && (parser.isSet(noDb) || overPages || parser.isSet(page))) ||
        (parser.isSet(newOnly) && (!overPages || parser.isSet(noDb))) ||
        (parser.value(source) != u"pages" && parser.value(source) != u"api") ||
        (parser.isSet(appKey) && parser.value(appKey).isEmpty())) {
        write(stderr, parser.helpText());
        return Refused;
    }
    // Gone before the application, with the transfers it still runs.
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    CollectionRun run(fetcher);
    CollectionRun::Request request{parser.positionalArguments().first(), parser.value(page),
                                   !parser.isSet(keepAnonymous), QString()};
    if (parser.value(source) == u"api") {
        request.source = RatingSource::Api;
        request.appKey =
            parser.isSet(appKey) ? parser.value(appKey) : ratingapi::configuredAppKey();
    }
    Collection collection;
    RunReport report;
    int status = Finished;
    const QString libraryPath = parser.isSet(db) ? parser.value(db) : Library::defaultPath();
    // Gone before the application, once the writes asked for are done. Reading the library
    // alone opens none for writing.
    const std::unique_ptr<Library> library = parser.isSet(noDb) || parser.isSet(fromDb)
                                                 ? nullptr
                                                 : std::make_unique<Library>(libraryPath);
    bool saving = false;
    std::optional<Library::RunId> savedRun;
    bool anyPageSaved = false;
    // A new token of the session is kept before the collector ends: the credential store
    // writes it later.
    int sessionSaves = 0;
    bool ended = false;
    const auto exitIfSettled = [&] {
        if (ended && sessionSaves == 0)
            QCoreApplication::exit(status);
    };
    const auto endOnceSaved = [&] {
        ended = true;
        exitIfSettled();
    };
    QObject::connect(&run, &CollectionRun::itemRead, &app, [&](const Item& item) {
        if (saving)
            savedRun = library->beginRun(item, QDateTime::currentDateTime());
    });
    // How many of `ratings` of the item read the library does not hold.
    const auto countNotHeld = [&](const QList<Rating>& ratings) {
        const Item& item = collection.item();
        return qint64(library->held(item.market, item.itemId, ratings).count(false));
    };
    QObject::connect(
        &run, &CollectionRun::pageHarvested, &app, [&](qint64 harvested, qint64 ratings) {
            if (!savedRun)
                return;
            const QList<Rating> added = ratings > 0 ? collection.lastPageAdded() : QList<Rating>();
            library->savePage(*savedRun, harvested, added);
        });
    QObject::connect(&run, &CollectionRun::ended, &app, [&](const RunEnd& end) {
        if (savedRun)
            library->endRun(*savedRun, end, QDateTime::currentDateTime());
        status = exitStatus(end.kind);
        report.page = run.page();
        report.ratingAddress = run.ratingAddress();
        if (end.isResumable())
            report.stoppedAt = end.page;
        const auto writeAll = [&, end] {
            if (writesOutput(end) && writeOutput(collection, report, outputFiles) != Finished)
                status = Failed;
            if (end.kind != RunEnd::Kind::Finished && end.kind != RunEnd::Kind::ItemEnd)
                write(stderr, endText(end));
            if (end.isResumable())
                write(stderr, QStringLiteral("resume with --pages %1-\n").arg(end.page));
            endOnceSaved();
        };
        if (!library) {
            writeAll();
            return;
        }
        // Once the last writes are done, the library has counted what the run added, and a
        // failure among them has been told.
        QObject::connect(library.get(), &Library::flushed, &app, writeAll,
                         Qt::SingleShotConnection);
        library->flush();
    });

    QTimer interruptCheck;
    if (overPages) {
        request.singlePage = false;
        request.page = QString::number(range->first);
        request.lastPageWanted = range->last;
        request.minPause = std::chrono::seconds(pause->minSeconds);
        request.maxPause = std::chrono::seconds(pause->maxSeconds);
        report.overPages = true;
        const bool showProgress = VANTOR_ISATTY(2);
        QObject::connect(&run, &CollectionRun::pageHarvested, &app,
                         [&, showProgress](qint64 harvested, qint64 ratings) {
                             if (showProgress)
                                 write(stderr, QStringLiteral("page %1: %2 ratings, %3 in all\n")
                                                   .arg(harvested)
                                                   .arg(ratings)
                                                   .arg(collection.records()));
                         });
        // Ctrl+C, a shut-down or a closed terminal stops the run and keeps what it collected.
        for (const int signal : stopSignals)
            std::signal(signal, [](int received) { interruptedBy = received; });
        QObject::connect(&interruptCheck, &QTimer::timeout, &run, [&] {
            if (interruptedBy != 0)
                run.stopCollecting();
        });
        interruptCheck.start(100);
    }
    if (parser.isSet(cookies)) {
        const QString shownPath = QDir::toNativeSeparators(parser.value(cookies));
        const session::FileReading reading = session::readFile(parser.value(cookies));
        if (reading.tooLarge) {
            write(stderr, session::TooLargeText + shownPath + u'\n');
            return Refused;
        }
        const std::optional<session::Session> given =
            reading.text ? session::fromText(*reading.text) : std::nullopt;
        if (!given) {
            write(stderr, QStringLiteral("no login session in ") + parser.value(cookies) + u'\n');
            return Refused;
        }
        // The user's own file: told, and left as it is.
        if (reading.exposed)
            write(stderr, session::ExposedText + shownPath + u'\n');
        request.cookie = given->cookie.toUtf8();
    }
    if (parser.isSet(fromDb)) {
        // The link is checked as a run would check it, and nothing is fetched.
        const CollectionRun::LinkReading reading =
            CollectionRun::readLink(request.link, fetcher.hosts());
        if (reading.refusal) {
            RunEnd refused;
            refused.kind = *reading.refusal;
            write(stderr, endText(refused));
            return exitStatus(refused.kind);
        }
        return writeStored(libraryPath, reading.item, parser.isSet(keepAnonymous), outputFiles);
    }
    SessionStore store;
    const auto startRun = [&] {
        if (parser.isSet(cookies) || parser.isSet(noCookies)) {
            run.start(request, collection);
            return;
        }
        // The session the window keeps, read before the run starts.
        QObject::connect(
            &store, &SessionStore::loaded, &app,
            [&](const std::optional<session::Session>& stored) {
                const SessionStore::Notice notice = store.notice();
                if (!notice.text.isEmpty())
                    write(stderr, notice.text + u'\n');
                if (notice.refused) {
                    status = Refused;
                    QCoreApplication::exit(status);
                    return;
                }
                if (stored) {
                    request.cookie = stored->cookie.toUtf8();
                    // The rating API's new token is kept with the session it belongs to.
                    QObject::connect(&run, &CollectionRun::sessionRefreshed, &store,
                                     [&, domains = stored->domains](const QByteArray& cookie) {
                                         ++sessionSaves;
                                         store.save({QString::fromUtf8(cookie), domains});
                                     });
                    QObject::connect(&store, &SessionStore::saved, &app, [&] {
                        --sessionSaves;
                        exitIfSettled();
                    });
                }
                run.start(request, collection);
            },
            Qt::SingleShotConnection);
        store.load();
    };
    if (!library) {
        startRun();
        // A refusal arrives before the loop runs.
        if (status != Finished)
            return status;
    } else {
        report.library = true;
        // What the library added for the run, as it saved each page.
        QObject::connect(library.get(), &Library::pageSaved, &app,
                         [&](Library::RunId saved, qint64, qint64 added) {
                             if (saved != savedRun || !report.newRatings)
                                 return;
                             anyPageSaved = true;
                             *report.newRatings += added;
                         });
        // The run goes on without saving; its later pages are dropped.
        QObject::connect(library.get(), &Library::savingStopped, &app,
                         [&](Library::RunId stopped, const library::Problem& problem) {
                             if (stopped == savedRun && !anyPageSaved)
                                 report.newRatings.reset();
                             write(stderr, libraryFaultText(problem) + u'\n');
                         });
        // The run starts once the library is open, so that it knows whether it saves.
        QObject::connect(library.get(), &Library::opened, &app,
                         [&](const Library::Opening& opening) {
                             saving = opening.saving;
                             if (saving) {
                                 report.newRatings = 0;
                                 if (parser.isSet(newOnly))
                                     request.countNotKept = countNotHeld;
                             }
                             if (opening.problem)
                                 write(stderr, libraryFaultText(*opening.problem) + u'\n');
                             startRun();
                         });
        library->open();
    }
    return QCoreApplication::exec();
}
