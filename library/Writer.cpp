/*
 * Holds the library file open for writing on one connection and turns runs, pages and item
 * removals into transactions, answering each request with a signal. open() must come first: it
 * inspects the file read-only, moves a broken one aside, switches to WAL, upgrades the schema and
 * prepares the statements savePage reuses. Until that succeeds, statements_ stays null and writes
 * do nothing. runs_ carries each run from beginRun through savePage to endRun, with its rows and a
 * saving flag that any failed write clears.
 */
#include "library/Writer.h"

#include "core/SharedTexts.h"
#include "library/Faults.h"
#include "library/Schema.h"
#include "library/Stored.h"
#include "library/Tables.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QThread>
#include <QUuid>

Q_LOGGING_CATEGORY(lcLibrary, "vantor.library", QtWarningMsg)

using library::faultOf;
using namespace library::tables;

namespace {

// Ratings as a page gives them, all of their columns.
const QList<Column> kRatingColumns = {
    ratings::Item,     ratings::Key,      ratings::RatingId, ratings::Grade,    ratings::DateText,
    ratings::Date,     ratings::Comment,  ratings::FollowUp, ratings::Nickname, ratings::Credit,
    ratings::Variant,  ratings::Page,     ratings::Run,      ratings::Place,    ratings::FirstSeen,
    ratings::LastSeen, ratings::Anonymous};

// The text columns a page may leave empty where the rating has a value stored.
const QList<Column> kKeptWhereEmpty = {ratings::FollowUp, ratings::Credit, ratings::Variant};

// Seen again: what the buyer or the marketplace may have changed since is taken, a field the
// page leaves empty kept, and the time of a change noted.
QString touchRatingStatement() {
    // A change is a bound value that differs from the stored one: a NULL grade or an empty text
    // changes nothing. IS NOT also counts a bound grade against a stored NULL grade as a change.
    QStringList changed = {QStringLiteral("(%1 IS NOT NULL AND %2 IS NOT %1)")
                               .arg(ratings::Grade.placeholder, ratings::Grade.name)};
    QStringList taken = {QStringLiteral("%1 = coalesce(%2, %1)")
                             .arg(ratings::Grade.name, ratings::Grade.placeholder)};
    for (const Column& column : kKeptWhereEmpty) {
        changed << QStringLiteral("(%1 <> '' AND %2 <> %1)").arg(column.placeholder, column.name);
        taken << takenUnlessEmpty(column);
    }
    // updated takes :updated only where some condition in changed holds. Seeing an unchanged
    // rating again therefore moves only last_seen and perhaps anonymous.
    taken << QStringLiteral("%1 = CASE WHEN %2 THEN %3 ELSE %1 END")
                 .arg(ratings::Updated.name, changed.join(QStringLiteral(" OR ")),
                      ratings::Updated.placeholder)
          << assigned({ratings::LastSeen})
          << QStringLiteral("%1 = coalesce(%2, %1)")
                 .arg(ratings::Anonymous.name, ratings::Anonymous.placeholder);
    // Example: with grade NULL and every kept text '', the row keeps those fields and its updated.
    // Grade 4 over a stored 5 sets grade to 4 and updated to the bound time.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(ratings::Table, taken.join(QStringLiteral(", ")),
             matching({ratings::Item, ratings::Key}));
}

} // namespace

// Prepared once per opening, on the writing connection, and reused by every savePage; dropping
// them is part of closing.
struct LibraryWriter::Statements {
    explicit Statements(const QSqlDatabase& db)
        : insertRating(db), touchRating(db), coverPage(db) {}
    QSqlQuery insertRating, touchRating, coverPage;
};

// The connection names carry this object's address in hex, so two live writers in one process
// never share a registered connection. owner_ is a fresh UUID for each writer.
LibraryWriter::LibraryWriter(const QString& path)
    : path_(path),
      connection_(QStringLiteral("vantor.library.writer.") + QString::number(quintptr(this), 16)),
      readConnection_(connection_ + QStringLiteral(".read")),
      owner_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

// close() checkpoints and closes the writing connection before its name is removed. The read
// connection, which close() leaves alone, is closed here.
LibraryWriter::~LibraryWriter() {
    close();
    QSqlDatabase::removeDatabase(connection_);
    QSqlDatabase::database(readConnection_, false).close();
    QSqlDatabase::removeDatabase(readConnection_);
}

QSqlDatabase LibraryWriter::reading() {
    if (statements_)
        return QSqlDatabase::database(connection_, false);
    // A file the writer could not open (another program's lock at the start, a folder it may not
    // write to) is still read, as long as it is of this version.
    QSqlDatabase db = QSqlDatabase::contains(readConnection_)
                          ? QSqlDatabase::database(readConnection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readConnection_);
    // An already open read connection is reused; otherwise opening is tried again on each call. A
    // failure gives a default QSqlDatabase whose isOpen() is false, which callers test.
    if (db.isOpen() || library::openForReading(db, path_, lockWait_))
        return db;
    return {};
}

library::Problem LibraryWriter::problemOf(Fault fault) const {
    // Example: Locked passes through as Locked, while Broken met during a savePage becomes
    // Unwritable. The third field, the aside path, stays empty.
    return {fault == Fault::Broken ? Fault::Unwritable : fault, path_, {}};
}

// Always false, so that exec(...) || failed(query) gives the result of the whole step while
// keeping the error.
bool LibraryWriter::failed(const QSqlQuery& query) {
    error_ = query.lastError();
    qCWarning(lcLibrary) << "query failed:" << error_.text();
    return false;
}

bool LibraryWriter::exec(QSqlQuery& query) {
    return query.exec() || failed(query);
}

bool LibraryWriter::exec(QSqlQuery& query, const QString& statement) {
    return query.exec(statement) || failed(query);
}

// A statement that runs but gives no row clears error_, so a faultOf(error_) that follows sees no
// fault. finish() drops the statement's result so it is not left active on the connection.
std::optional<QVariant> LibraryWriter::valueOf(QSqlQuery& query, const QString& statement) {
    if (!exec(query, statement))
        return std::nullopt;
    if (!query.next()) {
        error_ = QSqlError();
        return std::nullopt;
    }
    QVariant value = query.value(0);
    query.finish();
    return value;
}

// Any fault from work or from COMMIT ends in a ROLLBACK whose own result is ignored. A BEGIN that
// fails, e.g. when the lock is not had within the busy timeout, returns before work runs.
std::optional<LibraryWriter::Fault>
LibraryWriter::transaction(const std::function<std::optional<Fault>()>& work) {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // IMMEDIATE takes the write lock at the start: a busy file is waited for here, and a
    // transaction never fails half-way for another program's sake.
    if (!exec(query, QStringLiteral("BEGIN IMMEDIATE")))
        return faultOf(error_);
    std::optional<Fault> fault = work();
    if (!fault && exec(query, QStringLiteral("COMMIT")))
        return std::nullopt;
    if (!fault)
        fault = faultOf(error_);
    query.exec(QStringLiteral("ROLLBACK"));
    return fault;
}

void LibraryWriter::close() {
    if (statements_) {
        // The statements go first, so the checkpoint runs with none of this writer's prepared
        // statements left. A null statements_ is also what beginRun, removeItem and reading() take
        // as not open for writing.
        statements_.reset();
        // Every page into the file itself, so that a copy of it alone holds them.
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        exec(query, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::database(connection_, false).close();
}

std::optional<LibraryWriter::Fault> LibraryWriter::inspect(QSqlDatabase& db,
                                                           std::chrono::milliseconds lockWait) {
    // Read only: closing it folds no journal into the file, so that a broken or a newer file
    // stays as it was.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=") +
                         QString::number(lockWait.count()));
    if (!db.open())
        return std::nullopt; // no file yet: the opening for writing makes it, or says why not
    const std::optional<Fault> fault = [this, &db]() -> std::optional<Fault> {
        QSqlQuery query(db);
        // Any other failure is met again, and told, by the opening for writing.
        const auto brokenOrNothing = [this]() -> std::optional<Fault> {
            if (faultOf(error_) == Fault::Broken)
                return Fault::Broken;
            return std::nullopt;
        };
        const std::optional<QVariant> version =
            valueOf(query, QStringLiteral("PRAGMA user_version"));
        if (!version)
            return brokenOrNothing();
        if (version->toInt() > library::schema::Version)
            return Fault::Newer;
        // Version 0 needs no check here; tryOpen's transaction upgrades it from 0.
        if (version->toInt() == 0)
            return std::nullopt;
        // A half-copied file reads as a database until the pages it lacks are needed.
        const std::optional<QVariant> check = valueOf(query, QStringLiteral("PRAGMA quick_check"));
        if (!check)
            return brokenOrNothing();
        // quick_check gives the single row "ok" when it finds nothing wrong; any other first row
        // marks the file Broken.
        if (check->toString() != u"ok")
            return Fault::Broken;
        return std::nullopt;
    }();
    db.close();
    return fault;
}

// Each step returns its fault at once, and open() closes the connection after any of them;
// statements_ is set only as the last step.
std::optional<LibraryWriter::Fault> LibraryWriter::tryOpen(std::chrono::milliseconds lockWait) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Fault::Unwritable;
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    if (const std::optional<Fault> fault = inspect(db, lockWait))
        return fault;
    // The same connection is reopened with write access; the busy timeout makes SQLite wait up to
    // lockWait for another program's lock.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") +
                         QString::number(lockWait.count()));
    if (!db.open())
        return faultOf(db.lastError());
    QSqlQuery query(db);
    // Another program opening a new file at the same moment may hold it while it turns it to
    // WAL: the change then fails as locked, or gives the old mode back, at once instead of
    // waiting for the lock.
    const QDeadlineTimer deadline(lockWait);
    std::optional<QVariant> mode;
    while (!(mode = valueOf(query, QStringLiteral("PRAGMA journal_mode = WAL"))) ||
           mode->toString() != u"wal") {
        const bool held = mode || faultOf(error_) == Fault::Locked;
        if (!held || deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    if (!mode)
        return faultOf(error_);
    // The mode is still not wal after the deadline, so the file cannot be written the way this
    // writer needs.
    if (mode->toString() != u"wal")
        return Fault::Unwritable;
    // A committed page then survives a power cut, not only the program's end.
    if (!exec(query, QStringLiteral("PRAGMA synchronous = FULL")))
        return faultOf(error_);

    // The version check and the upgrade share one IMMEDIATE transaction. A second program waits
    // for the lock and then reads the version this one left, and a failed upgrade is rolled back.
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        // Read again under the lock: another program may have made the file meanwhile.
        const std::optional<QVariant> now = valueOf(query, QStringLiteral("PRAGMA user_version"));
        if (!now)
            return faultOf(error_);
        if (now->toInt() > library::schema::Version)
            return Fault::Newer;
        if (now->toInt() == library::schema::Version)
            return std::nullopt;
        if (const std::optional<QSqlError> failed = library::schema::upgrade(db, now->toInt())) {
            error_ = *failed;
            return faultOf(error_);
        }
        return std::nullopt;
    });
    if (fault)
        return fault;

    auto statements = std::make_unique<Statements>(db);
    // insertRating ignores an (item, key) already stored, so numRowsAffected tells savePage
    // whether to touch the row instead. coverPage example: first_page NULL and page 3 gives first
    // 3, last 3; page 2 then gives first 2, last 3, and new_ratings grows by each page's count.
    if (!statements->insertRating.prepare(insertInto(ratings::Table, kRatingColumns) +
                                          QStringLiteral(" ON CONFLICT (%1) DO NOTHING")
                                              .arg(names({ratings::Item, ratings::Key}))) ||
        !statements->touchRating.prepare(touchRatingStatement()) ||
        // The run's pages widened to take in the page: both pages' placeholders take it.
        !statements->coverPage.prepare(
            QStringLiteral("UPDATE %1 SET %2 = min(coalesce(%2, %3), %3), "
                           "%4 = max(coalesce(%4, %5), %5), %6 = %6 + %7 WHERE %8")
                .arg(runs::Table, runs::FirstPage.name, runs::FirstPage.placeholder,
                     runs::LastPage.name, runs::LastPage.placeholder, runs::NewRatings.name,
                     runs::NewRatings.placeholder, matching({runs::Id}))))
        return Fault::Unwritable;
    statements_ = std::move(statements);
    return std::nullopt;
}

std::optional<QString> LibraryWriter::moveAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path_ + QStringLiteral(".broken-") + stamp;
    QString aside = base;
    // The name is the path, ".broken-" and the local time to the second; a name already taken gets
    // -2, then -3 and so on.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    if (!QFile::rename(path_, aside))
        return std::nullopt;
    // A journal left beside the file belongs to it: the fresh file must not take it up.
    for (const QString& suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFileInfo::exists(path_ + suffix) && !QFile::rename(path_ + suffix, aside + suffix))
            return std::nullopt;
    return aside;
}

void LibraryWriter::open(std::chrono::milliseconds lockWait) {
    // Any earlier opening is closed first, and the read connection too, so neither keeps the file
    // open while it is inspected, moved or upgraded.
    close();
    lockWait_ = lockWait;
    QSqlDatabase::database(readConnection_, false).close();
    std::optional<Fault> fault = tryOpen(lockWait);
    std::optional<library::Problem> problem;
    // A broken file is closed, moved aside with its journals, and a fresh file is made in its
    // place. Success still reports Broken with the aside path, e.g. opened({true, Problem{Broken,
    // path_, aside}}).
    if (fault == Fault::Broken) {
        close();
        const std::optional<QString> aside = moveAside();
        fault = aside ? tryOpen(lockWait) : Fault::Unwritable;
        if (aside) {
            qCWarning(lcLibrary) << "broken library moved to" << *aside;
            if (!fault)
                problem = library::Problem{Fault::Broken, path_, *aside};
        }
    }
    // Whatever fault is left, including one from the second try, closes the connection and is kept
    // in openFault_.
    if (fault) {
        close();
        problem = problemOf(*fault);
        openFault_ = problem->fault;
    }
    Q_EMIT opened({!fault, problem});
}

void LibraryWriter::stop(Library::RunId id, Run& run, Fault fault) {
    // savePage ignores the run's later pages. endRun still removes the run and emits runEnded.
    run.saving = false;
    Q_EMIT savingStopped(id, problemOf(fault));
}

void LibraryWriter::beginRun(Library::RunId id, const Item& item, const QDateTime& start) {
    // The entry is made even when the file is not open, so its pages find it with saving false and
    // are dropped without a signal.
    Run& run = runs_[id];
    if (!statements_)
        return;
    namespace schema = library::schema;
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        QSqlQuery query(db);
        // A page without seller or title keeps the ones stored.
        query.prepare(
            insertInto(items::Table, {items::Market, items::ItemId, items::SellerId, items::Title,
                                      items::FirstCollected, items::LastCollected}) +
            QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2, %3, %4")
                .arg(names({items::Market, items::ItemId}), takenUnlessEmpty(items::SellerId),
                     takenUnlessEmpty(items::Title), assigned({items::LastCollected})));
        query.bindValue(items::Market.placeholder, schema::marketName(item.market));
        query.bindValue(items::ItemId.placeholder, schema::textValue(item.itemId));
        query.bindValue(items::SellerId.placeholder, schema::textValue(item.sellerId));
        query.bindValue(items::Title.placeholder, schema::textValue(item.title));
        // first_collected is bound, but the conflict branch does not set it, so only the first run
        // of an item writes it.
        query.bindValue(items::FirstCollected.placeholder, start.toMSecsSinceEpoch());
        query.bindValue(items::LastCollected.placeholder, start.toMSecsSinceEpoch());
        if (!exec(query))
            return faultOf(error_);
        // The id is looked up afterwards because the upsert may have updated an existing row
        // rather than inserted one.
        const std::optional<library::ItemRow> found =
            library::findItem(query, item.market, item.itemId);
        if (!found) {
            failed(query);
            return faultOf(error_);
        }
        run.item = found->id;
        query.prepare(insertInto(runs::Table, {runs::Item, runs::Started}));
        query.bindValue(runs::Item.placeholder, run.item);
        query.bindValue(runs::Started.placeholder, start.toMSecsSinceEpoch());
        if (!exec(query))
            return faultOf(error_);
        // run.row is what each page's ratings and coverPage point at, and endRun closes this row.
        run.row = query.lastInsertId().toLongLong();
        return std::nullopt;
    });
    if (fault)
        stop(id, run, *fault);
    else
        run.saving = true;
}

void LibraryWriter::savePage(Library::RunId id, qint64 page, const QList<Rating>& ratings) {
    const auto found = runs_.find(id);
    // An unknown or stopped run takes its pages without a word; stop() has already told of the
    // stop once.
    if (found == runs_.end() || !found->saving)
        return;
    Run& run = *found;
    namespace schema = library::schema;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 added = 0;
    QStringList addedIds;
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        added = 0;
        addedIds.clear();
        QSqlQuery& insert = statements_->insertRating;
        QSqlQuery& touch = statements_->touchRating;
        const QStringList keys = schema::ratingKeys(ratings);
        for (qsizetype place = 0; place < ratings.size(); ++place) {
            const Rating& r = ratings[place];
            const QString& key = keys[place];
            insert.bindValue(ratings::Item.placeholder, run.item);
            insert.bindValue(ratings::Key.placeholder, key);
            insert.bindValue(ratings::RatingId.placeholder, schema::textValue(r.id));
            insert.bindValue(ratings::Grade.placeholder, schema::gradeValue(r.grade));
            insert.bindValue(ratings::DateText.placeholder, schema::textValue(r.dateText));
            insert.bindValue(ratings::Date.placeholder, schema::dateValue(r.date));
            insert.bindValue(ratings::Comment.placeholder, schema::textValue(r.comment));
            insert.bindValue(ratings::FollowUp.placeholder, schema::textValue(r.followUp));
            insert.bindValue(ratings::Nickname.placeholder, schema::textValue(r.nickname));
            insert.bindValue(ratings::Credit.placeholder, schema::textValue(r.credit));
            insert.bindValue(ratings::Variant.placeholder, schema::textValue(r.variant));
            insert.bindValue(ratings::Page.placeholder, page);
            insert.bindValue(ratings::Run.placeholder, run.row);
            // Place is the rating's index on its page, counted from 0, and every rating of the
            // page shares the same now.
            insert.bindValue(ratings::Place.placeholder, qint64(place));
            insert.bindValue(ratings::FirstSeen.placeholder, now);
            insert.bindValue(ratings::LastSeen.placeholder, now);
            insert.bindValue(ratings::Anonymous.placeholder, schema::anonymityValue(r.anonymous));
            if (!exec(insert))
                return faultOf(error_);
            // No row inserted means the conflict clause skipped a stored (item, key): that rating
            // is touched instead and not counted.
            if (insert.numRowsAffected() > 0) {
                ++added;
                if (!r.id.isEmpty())
                    addedIds << r.id;
                continue;
            }
            touch.bindValue(ratings::Grade.placeholder, schema::gradeValue(r.grade));
            touch.bindValue(ratings::FollowUp.placeholder, schema::textValue(r.followUp));
            touch.bindValue(ratings::Credit.placeholder, schema::textValue(r.credit));
            touch.bindValue(ratings::Variant.placeholder, schema::textValue(r.variant));
            touch.bindValue(ratings::Updated.placeholder, now);
            touch.bindValue(ratings::LastSeen.placeholder, now);
            touch.bindValue(ratings::Anonymous.placeholder, schema::anonymityValue(r.anonymous));
            touch.bindValue(ratings::Item.placeholder, run.item);
            touch.bindValue(ratings::Key.placeholder, key);
            if (!exec(touch))
                return faultOf(error_);
        }
        QSqlQuery& cover = statements_->coverPage;
        cover.bindValue(runs::FirstPage.placeholder, page);
        cover.bindValue(runs::LastPage.placeholder, page);
        // The run's page range covers the page even when nothing was new, and new_ratings grows by
        // added.
        cover.bindValue(runs::NewRatings.placeholder, added);
        cover.bindValue(runs::Id.placeholder, run.row);
        if (!exec(cover))
            return faultOf(error_);
        return std::nullopt;
    });
    if (fault)
        stop(id, run, *fault);
    else
        Q_EMIT pageSaved(id, page, added, addedIds);
}

void LibraryWriter::endRun(Library::RunId id, const RunEnd& end, const QDateTime& time) {
    // runEnded is emitted on every return, for an unknown, stopped or failed run alike, after the
    // transaction when there is one.
    const auto told = qScopeGuard([this, id] { Q_EMIT runEnded(id); });
    // take removes the run, so pages arriving after its end are ignored; an absent id gives a
    // default Run with saving false.
    Run run = runs_.take(id);
    if (!run.saving)
        return;
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(runs::Table,
                               assigned({runs::Ended, runs::EndKind, runs::LastPageReached}),
                               matching({runs::Id})));
        query.bindValue(runs::Ended.placeholder, time.toMSecsSinceEpoch());
        query.bindValue(runs::EndKind.placeholder, library::schema::endKindName(end.kind));
        query.bindValue(runs::LastPageReached.placeholder, end.lastPageReached ? 1 : 0);
        query.bindValue(runs::Id.placeholder, run.row);
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    if (fault)
        stop(id, run, *fault);
}

void LibraryWriter::removeItem(Market market, const QString& itemId) {
    // removed stays false when the file is not open for writing, and the signal still comes.
    bool removed = false;
    if (statements_) {
        qint64 item = 0;
        const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
            QSqlQuery query(QSqlDatabase::database(connection_, false));
            const std::optional<library::ItemRow> found = library::findItem(query, market, itemId);
            // findItem giving nothing with no error on the query means the item is not stored. The
            // transaction then commits nothing and the signal reports true.
            if (!found) {
                // Not held: nothing to remove.
                if (!query.lastError().isValid())
                    return std::nullopt;
                failed(query);
                return faultOf(error_);
            }
            item = found->id;
            if (const std::optional<Fault> fault = removeAlerts(query, item))
                return fault;
            // A watch stays, and its next check stores the item again as a new baseline: the
            // runs its judgement counted from are gone.
            query.prepare(QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = NULL WHERE %4")
                              .arg(watches::Table, watches::JudgedThrough.name,
                                   watches::BaselineThrough.name,
                                   matching({watches::Market, watches::ItemId})));
            query.bindValue(watches::Market.placeholder, library::schema::marketName(market));
            query.bindValue(watches::ItemId.placeholder, library::schema::textValue(itemId));
            if (!exec(query))
                return faultOf(error_);
            // The item's rows in each table, the item's own last.
            const QList<std::pair<QString, Column>> rowsOfItem = {{ratings::Table, ratings::Item},
                                                                  {runs::Table, runs::Item},
                                                                  {items::Table, items::Id}};
            for (const auto& [table, column] : rowsOfItem) {
                query.prepare(
                    QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, matching({column})));
                query.bindValue(column.placeholder, item);
                if (!exec(query))
                    return faultOf(error_);
            }
            return std::nullopt;
        });
        // item stays 0 when nothing was found, so no run is stopped then.
        removed = !fault;
        // A run of the item still going would write under a row that is gone.
        if (removed && item != 0)
            for (Run& run : runs_)
                if (run.item == item)
                    run.saving = false;
    }
    Q_EMIT itemRemoved(market, itemId, removed);
}

void LibraryWriter::listItems() {
    const QSqlDatabase db = reading();
    // An unreadable file lists as empty, the same as a library with no items.
    Q_EMIT itemsListed(db.isOpen() ? library::readItems(db) : QList<Library::StoredItem>());
}

void LibraryWriter::readItem(Library::ReadId read, Market market, const QString& itemId,
                             qsizetype topRows, Library::From from) {
    const QSqlDatabase db = this->reading();
    if (!db.isOpen()) {
        Q_EMIT itemHeadRead(read, std::nullopt);
        return;
    }
    // One StoredReading serves both signals: first the head, filled with counts, the whole and the
    // top ratings, then the full list.
    library::StoredReading reading(db, market, itemId);
    std::optional<Library::StoredHead> head;
    if (reading.found()) {
        head.emplace();
        head->item = reading.item();
        head->counts = reading.counts(library::StoredReading::Counting::WithGrades)
                           .value_or(Library::StoredCounts{});
        head->whole = reading.whole();
        reading.forEachRating(
            library::RatingOrder::LatestRunOnTop, Library::From::Top,
            [&head](const Rating& r) { head->top.append(r); }, topRows);
    }
    // A missing item and a failed reading both give nothing, and the ratings signal is then not
    // sent.
    if (!head || reading.failed()) {
        Q_EMIT itemHeadRead(read, std::nullopt);
        return;
    }
    Q_EMIT itemHeadRead(read, head);
    QList<Rating> ratings;
    ratings.reserve(head->counts.ratings);
    SharedTexts texts;
    // Each rating goes through texts.share before it is appended; a failed pass sends nothing
    // instead of a partial list.
    if (!reading.forEachRating(library::RatingOrder::LatestRunOnTop, from,
                               [&ratings, &texts](Rating& r) {
                                   texts.share(r);
                                   ratings.append(r);
                               })) {
        Q_EMIT itemRatingsRead(read, std::nullopt);
        return;
    }
    Q_EMIT itemRatingsRead(read, ratings);
}
