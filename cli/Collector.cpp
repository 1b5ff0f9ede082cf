/*
 * Drives one command-line collection from start to exit status. start() first takes the session
 * file, then either writes stored ratings for the link without fetching, or opens the library and
 * waits for libraryOpened before loading a stored session and building the ItemCollector request.
 * The collector's pageAdded and ended signals lead to a progress line and to runEnded, which
 * writes the output and picks the status. A signal handler only sets interruptedBy, and a 100 ms
 * timer polls it and stops the collector. Every path ends in finish(), which emits finished from
 * the event loop.
 */
#include "cli/Collector.h"

#include "app/ApiKeySetting.h"
#include "app/EndTexts.h"
#include "app/LibraryTexts.h"
#include "app/SessionStore.h"
#include "cli/ExitStatus.h"
#include "cli/OutputFiles.h"
#include "net/Hosts.h"
#include "net/SessionFile.h"

#include <QDir>

#include <csignal>

#ifdef Q_OS_WIN
#include <io.h>
// Used with descriptor 2 to tell whether stderr is a terminal.
#define VANTOR_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define VANTOR_ISATTY(fd) isatty(fd)
#endif

namespace {

// The signal that asked the run to stop; 0 while none has.
volatile std::sig_atomic_t interruptedBy = 0;

#ifdef SIGHUP
// SIGHUP is caught only where the platform defines it.
constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int stopSignals[] = {SIGINT, SIGTERM};
#endif

// Uses the message, or the status when the message is empty, then adds the reason after a space.
// An empty message, a status "stopped" and a reason "timeout" give "stopped timeout\n".
QString endText(const RunEnd& end) {
    const EndTexts shown = endTexts(end);
    const QString message = shown.message.isEmpty() ? shown.status : shown.message;
    if (end.reason.isEmpty())
        return message + u'\n';
    return message + u' ' + end.reason + u'\n';
}

} // namespace

// No library is made when reading from one, so writeStored works from the path alone. library_ may
// then be null, and the ItemCollector gets that null.
Collector::Collector(const CollectOptions& options, QObject* parent)
    : QObject(parent), options_(options), fetcher_(hosts::fromEnvironment()) {
    // Reading the library alone opens none for writing.
    if (!options_.noLibrary && !options_.fromLibrary)
        library_ = std::make_unique<Library>(options_.libraryPath);
    collector_ = new ItemCollector(fetcher_, library_.get(), this);
    connect(collector_, &ItemCollector::libraryOpened, this, &Collector::libraryOpened);
    connect(collector_, &ItemCollector::libraryFault, this, [](const library::Problem& problem) {
        say(stderr, libraryFaultText(problem) + u'\n');
    });
    connect(collector_, &ItemCollector::pageAdded, this, &Collector::showPage);
    connect(collector_, &ItemCollector::ended, this, &Collector::runEnded);
}

// Members are destroyed after this body, while QObject deletes its children only later in its own
// destructor. Without this delete, library_ would be gone while the collector still held it.
Collector::~Collector() {
    // The run's writes end before the library does.
    delete collector_;
}

void Collector::start() {
    // A session file that is too large or holds no session ends the run before anything starts.
    if (!takeSessionFile()) {
        finish(Refused);
        return;
    }
    if (options_.fromLibrary) {
        // The link is checked as a run would check it, and nothing is fetched.
        const CollectionRun::LinkReading reading =
            CollectionRun::readLink(options_.link, fetcher_.hosts());
        if (reading.refusal) {
            RunEnd refused;
            refused.kind = *reading.refusal;
            say(stderr, endText(refused));
            // Passing 0 as the signal means the status comes from the refusal kind alone.
            finish(exitStatus(refused.kind, 0));
            return;
        }
        finish(writeStored(options_.libraryPath, reading.item, options_.keepAnonymous,
                           options_.output));
        return;
    }
    if (options_.pages) {
        // Ctrl+C, a shut-down or a closed terminal stops the run and keeps what it collected.
        for (const int signal : stopSignals)
            std::signal(signal, [](int received) { interruptedBy = received; });
        // The stop happens here, on the event loop, within 100 ms of the signal. Using collector_
        // as the context ties the connection's life to the collector.
        connect(&interruptCheck_, &QTimer::timeout, collector_, [this] {
            if (interruptedBy != 0)
                collector_->stop();
        });
        interruptCheck_.start(100);
    }
    // The run starts once the library is open, so that it knows whether it saves.
    if (library_)
        library_->open();
    else
        startWithStoredSession();
}

bool Collector::takeSessionFile() {
    // If a cookies path is also given, the file's session below replaces this empty one.
    if (options_.noCookies)
        collector_->useSession({});
    if (!options_.cookiesPath)
        return true;
    const QString shownPath = QDir::toNativeSeparators(*options_.cookiesPath);
    const session::FileReading reading = session::readFile(*options_.cookiesPath);
    if (reading.tooLarge) {
        say(stderr, session::TooLargeText + shownPath + u'\n');
        return false;
    }
    const std::optional<session::Session> given =
        reading.text ? session::fromText(*reading.text) : std::nullopt;
    // Both an unreadable file and text with no session end here.
    if (!given) {
        say(stderr, QStringLiteral("no login session in ") + *options_.cookiesPath + u'\n');
        return false;
    }
    // The user's own file: told, and left as it is.
    if (reading.exposed)
        say(stderr, session::ExposedText + shownPath + u'\n');
    collector_->useSession(given->cookie.toUtf8());
    return true;
}

// A library problem is reported, but the run still starts, now without that library's help.
void Collector::libraryOpened(bool, const std::optional<library::Problem>& problem) {
    if (problem)
        say(stderr, libraryFaultText(*problem) + u'\n');
    startWithStoredSession();
}

void Collector::startWithStoredSession() {
    // Any explicit session choice skips the stored session.
    if (options_.cookiesPath || options_.noCookies) {
        startRun();
        return;
    }
    SessionStore& store = collector_->sessionStore();
    connect(
        &store, &SessionStore::loaded, this,
        [this, &store] {
            const SessionStore::Notice notice = store.notice();
            if (!notice.text.isEmpty())
                say(stderr, notice.text + u'\n');
            if (notice.refused)
                finish(Refused);
            else
                startRun();
        },
        Qt::SingleShotConnection);
    collector_->loadStoredSession();
}

void Collector::startRun() {
    ItemCollector::Request request;
    request.link = options_.link;
    request.page = options_.page;
    request.dropAnonymous = !options_.keepAnonymous;
    request.source = options_.source;
    // An app key given on the command line wins over the configured one.
    if (options_.source == RatingSource::Api)
        request.appKey = options_.appKey.value_or(apikey::configured());
    if (options_.pages) {
        request.overPages = true;
        // In a page range, the first page of the range replaces the single page option.
        request.page = QString::number(options_.pages->first);
        request.lastPageWanted = options_.pages->last;
        request.minPause = std::chrono::seconds(options_.pause.minSeconds);
        request.maxPause = std::chrono::seconds(options_.pause.maxSeconds);
        request.newOnly = options_.newOnly;
    }
    collector_->start(request);
}

void Collector::showPage(qint64 page, qint64 ratings) {
    // Progress goes only to a terminal, so redirected stderr holds just messages and errors. For
    // example: "page 3: 20 ratings, 60 in all".
    if (options_.pages && VANTOR_ISATTY(2))
        say(stderr, QStringLiteral("page %1: %2 ratings, %3 in all\n")
                        .arg(page)
                        .arg(ratings)
                        .arg(collector_->collection().records()));
}

void Collector::runEnded(const RunEnd& end, const ItemCollector::RunSummary& summary) {
    // With no signal received, SIGINT is passed in its place.
    int status = exitStatus(end.kind, interruptedBy == 0 ? SIGINT : int(interruptedBy));
    RunReport report;
    report.page = summary.requestedPage;
    report.ratingAddress = summary.ratingAddress;
    report.overPages = options_.pages.has_value();
    report.library = library_ != nullptr;
    report.newRatings = summary.newRatings;
    // A failed output write turns any status into Failed.
    if (writesOutput(end) &&
        writeOutput(collector_->collection(), report, options_.output) != Finished)
        status = Failed;
    if (end.kind != RunEnd::Kind::Finished && end.kind != RunEnd::Kind::ItemEnd)
        say(stderr, endText(end));
    // For example, a run stopped at page 7 prints "resume with --pages 7-".
    if (end.isResumable())
        say(stderr, QStringLiteral("resume with --pages %1-\n").arg(end.page));
    // A new token of the session is kept before the collector ends: the store writes it later.
    if (collector_->isSavingSession()) {
        // Finishing waits for sessionSaved, so the status captured now is the one reported.
        connect(collector_, &ItemCollector::sessionSaved, this, [this, status] { finish(status); });
        return;
    }
    finish(status);
}

// When called more than once, the last status stored is the one every queued emission reports.
void Collector::finish(int status) {
    status_ = status;
    // Told from the event loop, which may not run yet.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT finished(status_); }, Qt::QueuedConnection);
}
