// The ratings library's writer: lives on its own thread with its own connection, and does
// every write of the library there, each in one transaction.
#pragma once

#include "library/Faults.h"
#include "library/Library.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LibraryWriter : public QObject {
    Q_OBJECT
public:
    explicit LibraryWriter(const QString& path);
    ~LibraryWriter() override;

    void open(std::chrono::milliseconds lockWait);
    void beginRun(Library::RunId id, const Item& item, const QDateTime& start);
    void savePage(Library::RunId id, qint64 page, const QList<Rating>& ratings);
    void endRun(Library::RunId id, const RunEnd& end, const QDateTime& time);
    void removeItem(Market market, const QString& itemId);
    void listItems();
    void readItem(Library::ReadId read, Market market, const QString& itemId, qsizetype topRows,
                  Library::From from);
    void flush() { Q_EMIT flushed(); }
    // The watch list, in WriterWatches.cpp.
    void saveWatch(const Library::Watch& watch, const QDateTime& added);
    void removeWatch(Market market, const QString& itemId);
    void rescheduleWatch(Market market, const QString& itemId, const QDateTime& due);
    void listWatches();
    void claimWatch(Library::ClaimId claim, Market market, const QString& itemId,
                    const QDateTime& now, std::chrono::milliseconds lease);
    void releaseWatch(Market market, const QString& itemId);
    void readCheckFacts(Library::ReadId read, Market market, const QString& itemId,
                        const QDateTime& recentSince, qsizetype newest);
    void recordCheck(Market market, const QString& itemId, const Library::CheckRecord& record);
    void readAlerts(Library::ReadId read, Market market, const QString& itemId);
    void markAlertsSeen(const QList<qint64>& alertIds, const QDateTime& seen);
    void resumeMarket(Market market);

Q_SIGNALS:
    void opened(const Library::Opening& opening);
    void pageSaved(Library::RunId run, qint64 page, qint64 newRatings, const QStringList& newIds);
    void savingStopped(Library::RunId run, const library::Problem& problem);
    void itemRemoved(Market market, const QString& itemId, bool removed);
    void itemsListed(const QList<Library::StoredItem>& items);
    void itemHeadRead(Library::ReadId read, const std::optional<Library::StoredHead>& head);
    void itemRatingsRead(Library::ReadId read, const std::optional<QList<Rating>>& ratings);
    void flushed();
    void runEnded(Library::RunId run);
    void watchSaved(Market market, const QString& itemId,
                    const std::optional<library::Problem>& problem);
    void watchRemoved(Market market, const QString& itemId,
                      const std::optional<library::Problem>& problem);
    void watchesListed(const std::optional<Library::WatchList>& list);
    void watchClaimed(Library::ClaimId claim, bool claimed,
                      const std::optional<library::Problem>& problem);
    void watchReleased(Market market, const QString& itemId,
                       const std::optional<library::Problem>& problem);
    void checkFactsRead(Library::ReadId read, const std::optional<Library::CheckFacts>& facts);
    void checkRecorded(Market market, const QString& itemId, Library::CheckRecording recording,
                       const std::optional<library::Problem>& problem);
    void alertsRead(Library::ReadId read, const std::optional<QList<Library::StoredAlert>>& alerts);
    void alertsSeen(const QList<qint64>& alertIds, const std::optional<library::Problem>& problem);
    void marketResumed(Market market, const std::optional<library::Problem>& problem);

private:
    using Fault = library::Fault;
    struct Run {
        qint64 row = 0;  // runs.id
        qint64 item = 0; // items.id
        bool saving = false;
    };
    struct Statements;

    // The fault as told of this file. One found broken while in use is not moved aside: its
    // runs cannot be saved.
    library::Problem problemOf(Fault fault) const;

    // Whether the file is broken or newer, found without writing to it.
    std::optional<Fault> inspect(QSqlDatabase& db, std::chrono::milliseconds lockWait);
    std::optional<Fault> tryOpen(std::chrono::milliseconds lockWait);
    void close();
    // Moves the file and its journals aside; the new name, or nothing when it could not.
    std::optional<QString> moveAside();
    // Runs `work` in a write transaction, committed when it finds no fault.
    std::optional<Fault> transaction(const std::function<std::optional<Fault>()>& work);
    // Runs a prepared or a plain query, keeping its error where it fails.
    bool failed(const QSqlQuery& query);
    bool exec(QSqlQuery& query);
    bool exec(QSqlQuery& query, const QString& statement);
    // The first value a statement gives; nothing where it fails or gives no row.
    std::optional<QVariant> valueOf(QSqlQuery& query, const QString& statement);
    // The run's writes failed: it saves nothing more, and says so once.
    void stop(Library::RunId id, Run& run, Fault fault);
    // The connection reads go through; invalid where the file cannot be read.
    QSqlDatabase reading();
    // A write of the watch list in one transaction: the fault of the file where it is not open
    // for writing or `work` fails.
    std::optional<library::Problem> watchWrite(const std::function<std::optional<Fault>()>& work);
    // The item's alerts and the keys of their ratings, through `query`.
    std::optional<Fault> removeAlerts(QSqlQuery& query, qint64 item);
    std::optional<Fault> storeAlerts(qint64 item, const QList<Alert>& alerts,
                                     const QDateTime& raised);

    QString path_;
    QString connection_;
    QString readConnection_; // reads while the file is not open for writing
    QString owner_;          // whose claims of a watch are this writer's, in every program
    Fault openFault_ = Fault::Unwritable; // why the file is not open for writing
    std::chrono::milliseconds lockWait_{5000};
    std::unique_ptr<Statements> statements_; // while the file is open for writing
    QSqlError error_;                        // of the last query that failed
    QHash<Library::RunId, Run> runs_;
};
