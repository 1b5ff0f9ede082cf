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
