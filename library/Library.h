// The ratings library: every rating collected, kept per item in a local SQLite file, written
// off the caller's thread and read back without fetching.
#pragma once

#include "core/Alert.h"
#include "core/Item.h"
#include "core/Rating.h"
#include "core/RunEnd.h"
#include "library/Faults.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>

class LibraryWriter;

// Used from the thread that made it; the writes run on a thread of the library's own.
class Library : public QObject {
    Q_OBJECT
public:
    using RunId = qint64;
    using ReadId = qint64;
    // Where a read of the window's list starts.
    enum class From { Top, Bottom };

    // How opening went: whether runs are saved, and a fault to tell once (none: nothing to tell).
    struct Opening {
        bool saving = false;
        std::optional<library::Problem> problem;
    };

    // An item as the library lists it.
    struct StoredItem {
        Item item;
        qint64 ratings = 0, good = 0, neutral = 0, bad = 0;
        QDateTime firstCollected, lastCollected; // when the first and the latest run began
    };

    // What the library holds of an item, counted by SQL.
    struct StoredCounts {
        qint64 ratings = 0, good = 0, neutral = 0, bad = 0;
        qint64 named = 0;                   // of buyers who are not anonymous
        qint64 firstPage = 0, lastPage = 0; // 0 while it holds no rating
    };

    // An item's counts and the top of its list, read before the rest.
    struct StoredHead {
        Item item;
        StoredCounts counts;
        bool whole = false; // the runs saved every page from 1 to the item's last page
        QList<Rating> top;  // the top rows of the window's list, top first
    };

    // An item's stored ratings.
    struct StoredRatings {
        Item item;
        // In the window's list order: the latest run's last page at the top; within a run, the
        // pages from last to first and each page's ratings from last to first.
        QList<Rating> ratings;
        bool whole = false; // the runs saved every page from 1 to the item's last page
    };

    // The watch list: items checked on a schedule.
    using ClaimId = qint64;

    // An item to check, as a face asks for it.
    struct Watch {
        Market market = Market::Taobao;
        QString itemId;
        std::chrono::seconds interval = std::chrono::hours(24);
        // What page 1 of its ratings is asked for with, so that a check needs no item page;
        // empty where not known. An update that leaves one empty keeps the stored one.
        QString ratingAddress;
        QString sellerId;
    };

    // A watch as the library lists it.
    struct StoredWatch {
        Watch watch;
        QString title; // the item's, where the library holds it
        QDateTime added;
        // The latest check that ended: when, how, and the ratings it added; none while none did.
        QDateTime lastChecked;
        std::optional<RunEnd::Kind> lastOutcome;
        qint64 lastNewRatings = 0;
        // The last check plus the interval, unless moved since; invalid: at once.
        QDateTime nextDue;
        bool hasBaseline = false; // a check stored its ratings as the ground of later alerts
        qint64 unseenAlerts = 0;
    };

    // A marketplace whose checks wait until the user has acted: it refused them, or the login
    // expired.
    struct MarketPause {
        Market market = Market::Taobao;
        RunEnd::Kind outcome = RunEnd::Kind::AccessRefused;
        QDateTime since;
    };

    struct WatchList {
        QList<StoredWatch> watches; // in the order they were added
        QList<MarketPause> pauses;
    };

    // What a check judges, read at once: the ratings it finds new and what the rules compare
    // them with.
    struct CheckFacts {
        // The item's latest run up to which its ratings were judged; none until the first check
        // stored them as the baseline, which raises no alert.
        std::optional<qint64> judgedFrom;
        // The item's latest run now: recording the check with it judges every rating up to it.
        qint64 judgedThrough = 0;
        // The rest is read only once there is a baseline.
        // The ratings first stored by a run after judgedFrom, newest first.
        QList<StoredRating> fresh;
        // The item's graded ratings, and those of them the baseline or an earlier check judged.
        GradedRatings graded, gradedBefore;
        // 中评 and 差评 first stored since the time asked and after the baseline, newest first.
        QList<StoredRating> recentComplaints;
        // The terms of the recurring-term alerts raised since that time.
        QStringList alertedTerms;
    };

    // What a check judged, recorded with its outcome.
    struct Judgement {
        std::optional<qint64> judgedFrom; // as CheckFacts gave them
        qint64 judgedThrough = 0;
        QList<Alert> alerts; // none for the baseline
    };

    // How a check ended, as recordCheck() keeps it.
    struct CheckRecord {
        QDateTime checked;
        RunEnd::Kind outcome = RunEnd::Kind::Finished;
        qint64 newRatings = 0;
        // The check refused or asked for a login: every check of the marketplace waits for the
        // user.
        bool pausesMarket = false;
        // None for a check that failed before it could judge: its ratings are judged by the
        // next one.
        std::optional<Judgement> judgement;
    };

    enum class CheckRecording {
        Recorded,
        AlreadyJudged, // another check judged the item meanwhile: nothing was written
        NotWatched,    // the watch was removed meanwhile: nothing was written
    };
    Q_ENUM(CheckRecording)

    // A stored alert with the ratings that raised it, in its order; a rating the library no
    // longer holds is left out.
    struct StoredAlert {
        qint64 id = 0;
        Alert alert;
        QDateTime raised;
        QList<Rating> ratings;
    };

    // ratings.sqlite in the user's data folder, for the window and the collector alike.
    static QString defaultPath();

    explicit Library(const QString& path, QObject* parent = nullptr);
    // Waits for the writes already asked for.
    ~Library() override;

    // How long the library waits for another program's lock before giving up; 5 s. Applies to
    // the next open() and to the reads.
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

    // Opens the file, making or upgrading it, on the writer's thread; opened() tells how that
    // went. Called again after a failure, it tries again.
    void open();

    // The writes go to the writer's thread in the order asked; none of them waits. A run is
    // saved when the library was open at beginRun(); otherwise its writes are dropped.
    RunId beginRun(const Item& item, const QDateTime& start);
    // One transaction: the ratings (in page order) the item lacks are added, the others marked
    // as seen now. pageSaved() tells how many were new, and the rating ids of those that have
    // one; savingStopped() that the run's writes
    // failed, after which its later writes are dropped.
    void savePage(RunId run, qint64 page, const QList<Rating>& ratings);
    void endRun(RunId run, const RunEnd& end, const QDateTime& time);
    // The item with its ratings and runs; itemRemoved() follows.
    void removeItem(Market market, const QString& itemId);
    // Reads the item on the writer's thread once the writes asked for before are done, so that
    // it holds every page saved so far: itemHeadRead() gives its counts and the top `topRows`
    // of the window's list at once, itemRatingsRead() then every rating in the window's list
    // order, from `from`. Both come from one snapshot of the file and carry the id returned.
    ReadId readItemLater(Market market, const QString& itemId, qsizetype topRows, From from);
    // Lists the stored items on the writer's thread once the writes asked for before are done;
    // itemsListed() follows.
    void listItemsLater();
    // The watch list. Each write is one transaction; its signal says how it went, with the fault
    // where it failed.
    // Adds the watch or updates the one of its item; its next due time follows a new interval.
    // watchSaved() follows.
    void saveWatch(const Watch& watch, const QDateTime& added);
    // The watch and its item's alerts; watchRemoved() follows.
    void removeWatch(Market market, const QString& itemId);
    // Sets when the next check is due (where the clock moved back); watchSaved() follows.
    void rescheduleWatch(Market market, const QString& itemId, const QDateTime& due);
    // watchesListed() follows, once the writes asked for before are done.
    void listWatchesLater();
    // Claims the watch for a check, for this library object alone among every program using the
    // file, until `now` + `lease` or its release; claiming it again renews the lease.
    // watchClaimed() says whether it was won.
    ClaimId claimWatch(Market market, const QString& itemId, const QDateTime& now,
                       std::chrono::milliseconds lease);
    // Lets go of this object's claim; watchReleased() follows.
    void releaseWatch(Market market, const QString& itemId);
    // Reads what a check judges once the writes asked for before are done: complaints and
    // alerted terms since `recentSince`, and the `newest` graded ratings. checkFactsRead()
    // follows.
    ReadId readCheckFactsLater(Market market, const QString& itemId, const QDateTime& recentSince,
                               qsizetype newest);
    // Records the check's outcome and its judgement with its alerts, moves the next due time to
    // the check plus the interval, pauses the marketplace where the record says so and lets go
    // of this object's claim, all in one transaction; checkRecorded() follows.
    void recordCheck(Market market, const QString& itemId, const CheckRecord& record);
    // The unseen alerts of the item, the latest first; alertsRead() follows.
    ReadId readAlertsLater(Market market, const QString& itemId);
    // alertsSeen() follows.
    void markAlertsSeen(const QList<qint64>& alertIds, const QDateTime& seen);
    // The user acted: the marketplace's checks go on. marketResumed() follows.
    void resumeMarket(Market market);

    // flushed() follows once the writes asked for before are done; a failure among them was
    // told by savingStopped() first.
    void flush();

    // Reads on the caller's thread, with a connection of its own. They see what the writer has
    // committed, and find nothing where the file cannot be read.
    // The stored items, the one collected last first.
    QList<StoredItem> items() const;
    std::optional<StoredRatings> loadItem(Market market, const QString& itemId) const;

Q_SIGNALS:
    void opened(const Library::Opening& opening);
    void pageSaved(Library::RunId run, qint64 page, qint64 newRatings, const QStringList& newIds);
    void savingStopped(Library::RunId run, const library::Problem& problem);
    void itemRemoved(Market market, const QString& itemId, bool removed);
    // None where the library does not hold the item or cannot be read; no itemRatingsRead()
    // follows then.
    void itemHeadRead(Library::ReadId read, const std::optional<Library::StoredHead>& head);
    // None where the read failed.
    void itemRatingsRead(Library::ReadId read, const std::optional<QList<Rating>>& ratings);
    void flushed();
    // The stored items, the one collected last first; none where the file cannot be read.
    void itemsListed(const QList<Library::StoredItem>& items);
    // endRun() is done: the run's pages were written or their failure told before.
    void runEnded(Library::RunId run);
    void watchSaved(Market market, const QString& itemId,
                    const std::optional<library::Problem>& problem);
    void watchRemoved(Market market, const QString& itemId,
                      const std::optional<library::Problem>& problem);
    // None where the file cannot be read.
    void watchesListed(const std::optional<Library::WatchList>& list);
    // Not claimed: another program or object holds an unexpired claim, the item is not watched,
    // or the file cannot be written (with its fault).
    void watchClaimed(Library::ClaimId claim, bool claimed,
                      const std::optional<library::Problem>& problem);
    void watchReleased(Market market, const QString& itemId,
                       const std::optional<library::Problem>& problem);
    // None where the read failed.
    void checkFactsRead(Library::ReadId read, const std::optional<Library::CheckFacts>& facts);
    // The recording is meaningful only without a fault.
    void checkRecorded(Market market, const QString& itemId, Library::CheckRecording recording,
                       const std::optional<library::Problem>& problem);
    // None where the read failed.
    void alertsRead(Library::ReadId read, const std::optional<QList<Library::StoredAlert>>& alerts);
    void alertsSeen(const QList<qint64>& alertIds, const std::optional<library::Problem>& problem);
    void marketResumed(Market market, const std::optional<library::Problem>& problem);

private:
    // Asks the writer, on its thread, after every call asked for before.
    void onWriter(std::function<void(LibraryWriter&)> call);
    // The reading connection, opened on first use; invalid where the file cannot be read.
    QSqlDatabase reader() const;

    QString path_;
    QString readConnection_;
    std::chrono::milliseconds lockWait_{5000};
    RunId lastRun_ = 0;
    ReadId lastRead_ = 0;
    ClaimId lastClaim_ = 0;
    QThread thread_;
    LibraryWriter* writer_ = nullptr;
};
