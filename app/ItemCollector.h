// Collects one item at a time for a face (the window, the collector): the run and the item's
// collection, the login session it sends and the API token it refreshes, the library's record of
// the run and the count of the ratings the library did not hold before. The faces start it with
// a request and show what it reports; they keep no state of a run of their own.
#pragma once

#include "collect/Collection.h"
#include "collect/CollectionRun.h"
#include "collect/PauseRange.h"
#include "collect/RatingApi.h"
#include "core/Item.h"
#include "library/Library.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class SessionStore;

class ItemCollector : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString link;
        QString page = QStringLiteral("1"); // as the user gave it: the (first) page to read
        // Every page from `page` on, until the item's last page or `lastPageWanted` (0: no
        // limit); otherwise that page alone.
        bool overPages = false;
        qint64 lastPageWanted = 0;
        std::chrono::milliseconds minPause = std::chrono::seconds(pauserange::DefaultMinSeconds);
        std::chrono::milliseconds maxPause = std::chrono::seconds(pauserange::DefaultMaxSeconds);
        bool dropAnonymous = true;
        RatingSource source = RatingSource::Pages;
        QString appKey = ratingapi::PublishedAppKey;
        // Over pages, with a library that saves the run: ends after the first page that brings
        // no rating the library did not hold.
        bool newOnly = false;
        // After such a run: the list shows its new ratings above the ones the library held.
        bool listHeldBelowNew = false;
        // The item as read before: the run skips its item page.
        std::optional<Item> knownItem = {};
    };

    // What a face shows of an ended run besides how it ended.
    struct RunSummary {
        // The ratings the run added to the library; none where it saved none.
        std::optional<qint64> newRatings;
        // The run asked for only new ratings and reached the ones the library held.
        bool newOnlyReachedHeld = false;
        // The pages the run read; 0 while it read none.
        qint64 firstPage = 0, lastPage = 0;
        qint64 requestedPage = 0; // the rating page asked for last
        QString ratingAddress;    // and its address
    };

    // Fetches through `fetcher` and saves into `library` (none: nothing is saved); both must
    // outlive the service. The library's opening is asked for by the face.
    ItemCollector(fetch::Fetcher& fetcher, Library* library, QObject* parent = nullptr);
    ~ItemCollector() override;

    // The session sent with the runs: the store's, kept current as the store changes, unless
    // the face gave one; a token the API refreshes is kept in the store only for its session.
    SessionStore& sessionStore() { return *sessionStore_; }
    void loadStoredSession();
    void useSession(const QByteArray& cookie);

    // Starts a run; one going is cancelled first. A refused page or link ends it before this
    // returns.
    void start(const Request& request);
    // Ends a run over many pages, keeping what it collected.
    void stop();
    // Ends the run in flight without a report, or drops the report of one that ended and waits
    // for the library; the library records a cancelled run as stopped.
    void cancel();
    // Forgets what was collected.
    void clear();
    // Lists what the library holds of an item as a run would have left it, the latest run's
    // ratings on top, fetching nothing: storedHeadRead() tells its counts with the top of the
    // list at once, storedRead() that the whole list is in, made where it takes no time from the
    // face.
    void showStored(const Item& item, bool listAnonymous);

    Collection& collection() { return *collection_; }
    const Collection& collection() const { return *collection_; }
    // The item the run under way reads, or the last one read.
    const Item& runItem() const { return run_->item(); }
    // The item id a link names as a run reads it; none for a link a run refuses.
    std::optional<QString> itemIdOf(const QString& link) const;
    // Whether a run reads pages, or has ended and waits for the library before it reports.
    bool isRunning() const;
    bool readsPages() const { return run_->isRunning(); }
    bool isCollectingAllPages() const { return run_->isCollectingAllPages(); }
    bool readsOnePage() const { return run_->readsOnePage(); }
    void setDropAnonymous(bool drop) { run_->setDropAnonymous(drop); }
    // Whether a refreshed session is still being written to the store.
    bool isSavingSession() const { return sessionSaves_ > 0; }

Q_SIGNALS:
    // How the library opened: whether it saves runs, and a fault to tell (none: nothing).
    void libraryOpened(bool saving, const std::optional<library::Problem>& problem);
    // The library stopped saving the run under way or another.
    void libraryFault(const library::Problem& problem);
    void started(const Item& item);
    // A page's new ratings are in the collection: `ratings` of them, anonymous ones included.
    void pageAdded(qint64 page, qint64 ratings);
    void progress(const CollectionRun::Progress& progress);
    // The library's writes of the run are done by now, and counted.
    void ended(const RunEnd& end, const ItemCollector::RunSummary& summary);
    void sessionSaved();
    // What the library holds of the item showStored() asked for, listed with anonymous buyers
    // or without; none where it holds nothing or cannot be read, also after the head came.
    void storedHeadRead(const std::optional<Library::StoredHead>& head, bool listAnonymous);
    void storedRead();

private:
    void itemRead(const Item& item);
    void savePage(qint64 page, qint64 ratings);
    void runEnded(const RunEnd& end);
    void pageSaved(Library::RunId run, qint64 page, qint64 newRatings, const QStringList& newIds);
    void savingStopped(Library::RunId run, const library::Problem& problem);
    // The library stopped keeping the run under way.
    void stopSaving();
    void headRead(Library::ReadId read, const std::optional<Library::StoredHead>& head);
    void ratingsRead(Library::ReadId read, const std::optional<QList<Rating>>& ratings);
    // The list read back whole, or not at all.
    void shown(Collection* filled);

    // A collection filled off this thread, for the read it came from.
    struct Filled {
        Library::ReadId read = 0;
        std::shared_ptr<Collection> collection;
    };
    void tokenRefreshed(const QByteArray& cookie, const QByteArray& before);
    // By value: the end may be the one the run under way kept, which reporting forgets.
    void report(RunEnd end);

    fetch::Fetcher& fetcher_;
    Library* library_ = nullptr;
    CollectionRun* run_ = nullptr;
    Collection* collection_ = nullptr;
    SessionStore* sessionStore_ = nullptr;
    bool saving_ = false;
    // The session sent; whether it is the store's, whose refreshed tokens go back there.
    QByteArray session_;
    bool storedSession_ = true;
    int sessionSaves_ = 0;
    // The title of the last item page that had one: a page without a title keeps it.
    QString titlePiece_;

    // An item being read from the library for the list, for showStored() or after a run.
    struct Showing {
        Library::ReadId read = 0;
        Item item;
        bool listAnonymous = false;
        bool whole = false;
    };
    std::optional<Showing> showing_;
    // Fills a collection with the ratings read, off this thread.
    QFutureWatcher<Filled>* filling_ = nullptr;
    bool fillingList_ = false; // the list is reset by the read, not by the face

    // The run under way, from its start until it is reported.
    struct Saved {
        Library::RunId id = 0;
        bool stopped = false; // the library's writes of it failed
    };
    struct Run {
        bool continuing = false; // goes on into the list of the run that stopped
        bool saving = false;     // the library was open for saving when it started
        bool newOnly = false;
        bool listHeldBelowNew = false;
        std::optional<Saved> saved;
        std::optional<qint64> newRatings;
        bool pageSaved = false;
        std::optional<RunEnd> end; // ended, waiting for the library
        // Ended at the ratings the library held: the item is being read back for the list.
        std::optional<RunSummary> readBack;
        QSet<QString> newIds; // of the ratings the library lacked
    };
    Run current_;
};
