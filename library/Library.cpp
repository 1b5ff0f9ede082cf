/*
 * Library hands each write and each "Later" read to a LibraryWriter living on thread_. onWriter()
 * queues them on the writer's event loop, so they run one at a time in call order, and the
 * writer's signals are relayed to this object's same-named signals. Run, read and claim ids are
 * counted here and returned at once so callers can match replies. items() and loadItem() read
 * synchronously through a second connection of this object's own.
 */
#include "library/Library.h"

#include "library/Stored.h"
#include "library/Writer.h"

#include <QDir>
#include <QStandardPaths>

QString Library::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("ratings.sqlite"));
}

// Connection names are global to the process, so the object's address in hex keeps this one apart
// from other Library objects alive at once.
Library::Library(const QString& path, QObject* parent)
    : QObject(parent), path_(path), readConnection_(QStringLiteral("vantor.library.reader.") +
                                                    QString::number(quintptr(this), 16)) {
    // Registers the connection without opening it; reader() opens it on first use.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readConnection_);
    // Made without a parent, as Qt moves only parentless objects to another thread; it is deleted
    // on its own thread by the destructor.
    writer_ = new LibraryWriter(path);
    writer_->moveToThread(&thread_);
    // The writer emits from its own thread, so this lambda and every relay below run queued on
    // this object's thread.
    connect(writer_, &LibraryWriter::opened, this, [this](const Opening& opening) {
        // The next read opens the file the writer settled on.
        QSqlDatabase::database(readConnection_, false).close();
        Q_EMIT opened(opening);
    });
    connect(writer_, &LibraryWriter::pageSaved, this, &Library::pageSaved);
    connect(writer_, &LibraryWriter::savingStopped, this, &Library::savingStopped);
    connect(writer_, &LibraryWriter::itemRemoved, this, &Library::itemRemoved);
    connect(writer_, &LibraryWriter::itemsListed, this, &Library::itemsListed);
    connect(writer_, &LibraryWriter::itemHeadRead, this, &Library::itemHeadRead);
    connect(writer_, &LibraryWriter::itemRatingsRead, this, &Library::itemRatingsRead);
    connect(writer_, &LibraryWriter::flushed, this, &Library::flushed);
    connect(writer_, &LibraryWriter::runEnded, this, &Library::runEnded);
    connect(writer_, &LibraryWriter::watchSaved, this, &Library::watchSaved);
    connect(writer_, &LibraryWriter::watchRemoved, this, &Library::watchRemoved);
    connect(writer_, &LibraryWriter::watchesListed, this, &Library::watchesListed);
    connect(writer_, &LibraryWriter::watchClaimed, this, &Library::watchClaimed);
    connect(writer_, &LibraryWriter::watchReleased, this, &Library::watchReleased);
    connect(writer_, &LibraryWriter::checkFactsRead, this, &Library::checkFactsRead);
    connect(writer_, &LibraryWriter::checkRecorded, this, &Library::checkRecorded);
    connect(writer_, &LibraryWriter::alertsRead, this, &Library::alertsRead);
    connect(writer_, &LibraryWriter::alertsSeen, this, &Library::alertsSeen);
    connect(writer_, &LibraryWriter::marketResumed, this, &Library::marketResumed);
    thread_.setObjectName(QStringLiteral("vantor.library"));
    thread_.start();
}

Library::~Library() {
    // The reader goes first: a read-only connection closed last leaves the journal beside the
    // file, and a copy of the file alone would lack what is in it.
    QSqlDatabase::database(readConnection_, false).close();
    QSqlDatabase::removeDatabase(readConnection_);
    // Queued after every write asked for, so those are done first.
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_] {
            // Runs on the writer's thread after every call queued before it; quit() ends the
            // thread's event loop so the wait() below returns.
            delete writer;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // Blocks until the writer is deleted and its thread has stopped.
    thread_.wait();
}

// All calls pass through the writer's one event queue, which keeps the order asked; the lambda
// holds copies of the pointer and the call.
void Library::onWriter(std::function<void(LibraryWriter&)> call) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, call = std::move(call)] { call(*writer); },
        Qt::QueuedConnection);
}

void Library::open() {
    // The lock wait is captured now, so a later setLockWait() does not change this queued open.
    onWriter([wait = lockWait_](LibraryWriter& writer) { writer.open(wait); });
}

Library::RunId Library::beginRun(const Item& item, const QDateTime& start) {
    // Ids start at 1; returned before the writer begins the run, the id lets the caller tag its
    // savePage() and endRun() calls.
    const RunId run = ++lastRun_;
    onWriter([run, item, start](LibraryWriter& writer) { writer.beginRun(run, item, start); });
    return run;
}

void Library::savePage(RunId run, qint64 page, const QList<Rating>& ratings) {
    // The ratings are captured by value, so the caller may change its list once this returns.
    onWriter([run, page, ratings](LibraryWriter& writer) { writer.savePage(run, page, ratings); });
}

void Library::endRun(RunId run, const RunEnd& end, const QDateTime& time) {
    onWriter([run, end, time](LibraryWriter& writer) { writer.endRun(run, end, time); });
}

void Library::removeItem(Market market, const QString& itemId) {
    onWriter([market, itemId](LibraryWriter& writer) { writer.removeItem(market, itemId); });
}

Library::ReadId Library::readItemLater(Market market, const QString& itemId, qsizetype topRows,
                                       From from) {
    // lastRead_ is shared with readCheckFactsLater() and readAlertsLater(), so a read id is unique
    // across all three reads.
    const ReadId read = ++lastRead_;
    onWriter([read, market, itemId, topRows, from](LibraryWriter& writer) {
        writer.readItem(read, market, itemId, topRows, from);
    });
    return read;
}

void Library::saveWatch(const Watch& watch, const QDateTime& added) {
    onWriter([watch, added](LibraryWriter& writer) { writer.saveWatch(watch, added); });
}

void Library::removeWatch(Market market, const QString& itemId) {
    onWriter([market, itemId](LibraryWriter& writer) { writer.removeWatch(market, itemId); });
}

void Library::rescheduleWatch(Market market, const QString& itemId, const QDateTime& due) {
    onWriter([market, itemId, due](LibraryWriter& writer) {
        writer.rescheduleWatch(market, itemId, due);
    });
}

void Library::listWatchesLater() {
    onWriter([](LibraryWriter& writer) { writer.listWatches(); });
}

Library::ClaimId Library::claimWatch(Market market, const QString& itemId, const QDateTime& now,
                                     std::chrono::milliseconds lease) {
    const ClaimId claim = ++lastClaim_;
    onWriter([claim, market, itemId, now, lease](LibraryWriter& writer) {
        writer.claimWatch(claim, market, itemId, now, lease);
    });
    return claim;
}

void Library::releaseWatch(Market market, const QString& itemId) {
    onWriter([market, itemId](LibraryWriter& writer) { writer.releaseWatch(market, itemId); });
}

Library::ReadId Library::readCheckFactsLater(Market market, const QString& itemId,
                                             const QDateTime& recentSince, qsizetype newest) {
    const ReadId read = ++lastRead_;
    onWriter([read, market, itemId, recentSince, newest](LibraryWriter& writer) {
        writer.readCheckFacts(read, market, itemId, recentSince, newest);
    });
    return read;
}

void Library::recordCheck(Market market, const QString& itemId, const CheckRecord& record) {
    onWriter([market, itemId, record](LibraryWriter& writer) {
        writer.recordCheck(market, itemId, record);
    });
}

Library::ReadId Library::readAlertsLater(Market market, const QString& itemId) {
    const ReadId read = ++lastRead_;
    onWriter(
        [read, market, itemId](LibraryWriter& writer) { writer.readAlerts(read, market, itemId); });
    return read;
}

void Library::markAlertsSeen(const QList<qint64>& alertIds, const QDateTime& seen) {
    onWriter([alertIds, seen](LibraryWriter& writer) { writer.markAlertsSeen(alertIds, seen); });
}

void Library::resumeMarket(Market market) {
    onWriter([market](LibraryWriter& writer) { writer.resumeMarket(market); });
}

void Library::flush() {
    // Queued after every write asked for, so its signal comes after theirs.
    QMetaObject::invokeMethod(writer_, &LibraryWriter::flush, Qt::QueuedConnection);
}

QSqlDatabase Library::reader() const {
    QSqlDatabase db = QSqlDatabase::database(readConnection_, false);
    // An open connection is reused; otherwise opening is tried on every call with the current
    // lockWait_, so a read after a failure tries again.
    if (db.isOpen() || library::openForReading(db, path_, lockWait_))
        return db;
    // A default QSqlDatabase, which is not open, tells callers the file could not be read.
    return {};
}

QList<Library::StoredItem> Library::items() const {
    const QSqlDatabase db = reader();
    // An unreadable file gives an empty list, as a library with no items does.
    if (!db.isOpen())
        return {};
    return library::readItems(db);
}

void Library::listItemsLater() {
    onWriter([](LibraryWriter& writer) { writer.listItems(); });
}

std::optional<Library::StoredRatings> Library::loadItem(Market market,
                                                        const QString& itemId) const {
    const QSqlDatabase db = reader();
    // An unreadable file gives no value rather than an empty item.
    if (!db.isOpen())
        return std::nullopt;
    return library::readItem(db, market, itemId);
}
