// The ratings library: every rating collected, kept per item in a local SQLite file, written
// off the caller's thread and read back without fetching.
#pragma once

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

private:
    // The reading connection, opened on first use; invalid where the file cannot be read.
    QSqlDatabase reader() const;

    QString path_;
    QString readConnection_;
    std::chrono::milliseconds lockWait_{5000};
    RunId lastRun_ = 0;
    ReadId lastRead_ = 0;
    QThread thread_;
    LibraryWriter* writer_ = nullptr;
};
