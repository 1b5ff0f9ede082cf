#include "library/Library.h"

#include "library/Stored.h"
#include "library/Writer.h"

#include <QDir>
#include <QStandardPaths>

QString Library::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("ratings.sqlite"));
}

Library::Library(const QString& path, QObject* parent)
    : QObject(parent), path_(path), readConnection_(QStringLiteral("vantor.library.reader.") +
                                                    QString::number(quintptr(this), 16)) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readConnection_);
    writer_ = new LibraryWriter(path);
    writer_->moveToThread(&thread_);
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
            delete writer;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
}

void Library::open() {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, wait = lockWait_] { writer->open(wait); },
        Qt::QueuedConnection);
}

Library::RunId Library::beginRun(const Item& item, const QDateTime& start) {
    const RunId run = ++lastRun_;
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, run, item, start] { writer->beginRun(run, item, start); },
        Qt::QueuedConnection);
    return run;
}

void Library::savePage(RunId run, qint64 page, const QList<Rating>& ratings) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, run, page, ratings] { writer->savePage(run, page, ratings); },
        Qt::QueuedConnection);
}

void Library::endRun(RunId run, const RunEnd& end, const QDateTime& time) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, run, end, time] { writer->endRun(run, end, time); },
        Qt::QueuedConnection);
}

void Library::removeItem(Market market, const QString& itemId) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, market, itemId] { writer->removeItem(market, itemId); },
        Qt::QueuedConnection);
}

Library::ReadId Library::readItemLater(Market market, const QString& itemId, qsizetype topRows,
                                       From from) {
    const ReadId read = ++lastRead_;
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_, read, market, itemId, topRows, from] {
            writer->readItem(read, market, itemId, topRows, from);
        },
        Qt::QueuedConnection);
    return read;
}

void Library::saveWatch(const Watch& watch, const QDateTime& added) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, watch, added] { writer->saveWatch(watch, added); },
        Qt::QueuedConnection);
}

void Library::removeWatch(Market market, const QString& itemId) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, market, itemId] { writer->removeWatch(market, itemId); },
        Qt::QueuedConnection);
}

void Library::rescheduleWatch(Market market, const QString& itemId, const QDateTime& due) {
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_, market, itemId, due] { writer->rescheduleWatch(market, itemId, due); },
        Qt::QueuedConnection);
}

void Library::listWatchesLater() {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_] { writer->listWatches(); }, Qt::QueuedConnection);
}

Library::ClaimId Library::claimWatch(Market market, const QString& itemId, const QDateTime& now,
                                     std::chrono::milliseconds lease) {
    const ClaimId claim = ++lastClaim_;
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_, claim, market, itemId, now, lease] {
            writer->claimWatch(claim, market, itemId, now, lease);
        },
        Qt::QueuedConnection);
    return claim;
}

void Library::releaseWatch(Market market, const QString& itemId) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, market, itemId] { writer->releaseWatch(market, itemId); },
        Qt::QueuedConnection);
}

Library::ReadId Library::readCheckFactsLater(Market market, const QString& itemId,
                                             const QDateTime& recentSince, qsizetype newest) {
    const ReadId read = ++lastRead_;
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_, read, market, itemId, recentSince, newest] {
            writer->readCheckFacts(read, market, itemId, recentSince, newest);
        },
        Qt::QueuedConnection);
    return read;
}

void Library::recordCheck(Market market, const QString& itemId, const CheckRecord& record) {
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_, market, itemId, record] { writer->recordCheck(market, itemId, record); },
        Qt::QueuedConnection);
}

Library::ReadId Library::readAlertsLater(Market market, const QString& itemId) {
    const ReadId read = ++lastRead_;
    QMetaObject::invokeMethod(
        writer_,
        [writer = writer_, read, market, itemId] { writer->readAlerts(read, market, itemId); },
        Qt::QueuedConnection);
    return read;
}

void Library::markAlertsSeen(const QList<qint64>& alertIds, const QDateTime& seen) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, alertIds, seen] { writer->markAlertsSeen(alertIds, seen); },
        Qt::QueuedConnection);
}

void Library::resumeMarket(Market market) {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_, market] { writer->resumeMarket(market); },
        Qt::QueuedConnection);
}

void Library::flush() {
    // Queued after every write asked for, so its signal comes after theirs.
    QMetaObject::invokeMethod(writer_, &LibraryWriter::flush, Qt::QueuedConnection);
}

QSqlDatabase Library::reader() const {
    QSqlDatabase db = QSqlDatabase::database(readConnection_, false);
    if (db.isOpen() || library::openForReading(db, path_, lockWait_))
        return db;
    return {};
}

QList<Library::StoredItem> Library::items() const {
    const QSqlDatabase db = reader();
    if (!db.isOpen())
        return {};
    return library::readItems(db);
}

void Library::listItemsLater() {
    QMetaObject::invokeMethod(
        writer_, [writer = writer_] { writer->listItems(); }, Qt::QueuedConnection);
}

std::optional<Library::StoredRatings> Library::loadItem(Market market,
                                                        const QString& itemId) const {
    const QSqlDatabase db = reader();
    if (!db.isOpen())
        return std::nullopt;
    return library::readItem(db, market, itemId);
}
