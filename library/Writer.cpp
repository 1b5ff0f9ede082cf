#include "library/Writer.h"

#include "library/Faults.h"
#include "library/Schema.h"
#include "library/Stored.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSqlDatabase>

Q_LOGGING_CATEGORY(lcLibrary, "vantor.library", QtWarningMsg)

using library::faultOf;

struct LibraryWriter::Statements {
    explicit Statements(const QSqlDatabase& db)
        : insertRating(db), touchRating(db), coverPage(db) {}
    QSqlQuery insertRating, touchRating, coverPage;
};

LibraryWriter::LibraryWriter(const QString& path)
    : path_(path),
      connection_(QStringLiteral("vantor.library.writer.") + QString::number(quintptr(this), 16)) {}

LibraryWriter::~LibraryWriter() {
    close();
    QSqlDatabase::removeDatabase(connection_);
}

library::Problem LibraryWriter::problemOf(Fault fault) const {
    return {fault == Fault::Broken ? Fault::Unwritable : fault, path_, {}};
}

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
        if (version->toInt() == 0)
            return std::nullopt;
        // A half-copied file reads as a database until the pages it lacks are needed.
        const std::optional<QVariant> check = valueOf(query, QStringLiteral("PRAGMA quick_check"));
        if (!check)
            return brokenOrNothing();
        if (check->toString() != u"ok")
            return Fault::Broken;
        return std::nullopt;
    }();
    db.close();
    return fault;
}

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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") +
                         QString::number(lockWait.count()));
    if (!db.open())
        return faultOf(db.lastError());
    QSqlQuery query(db);
    const std::optional<QVariant> mode =
        valueOf(query, QStringLiteral("PRAGMA journal_mode = WAL"));
    if (!mode)
        return faultOf(error_);
    if (mode->toString() != u"wal")
        return Fault::Unwritable;
    // A committed page then survives a power cut, not only the program's end.
    if (!exec(query, QStringLiteral("PRAGMA synchronous = FULL")))
        return faultOf(error_);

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
    if (!statements->insertRating.prepare(QStringLiteral(
            "INSERT INTO ratings (item, key, rating_id, grade, date_text, date, comment, "
            "follow_up, nickname, credit, variant, page, run, place, first_seen, last_seen, "
            "anonymous) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (item, key) DO NOTHING")) ||
        // Seen again: what the buyer or the marketplace may have changed since is taken, a
        // field the page leaves empty kept.
        !statements->touchRating.prepare(QStringLiteral(
            "UPDATE ratings SET updated = CASE WHEN (:grade IS NOT NULL AND grade IS NOT :grade) "
            "OR (:follow_up <> '' AND follow_up <> :follow_up) "
            "OR (:credit <> '' AND credit <> :credit) OR (:variant <> '' AND variant <> :variant) "
            "THEN :now ELSE updated END, grade = coalesce(:grade, grade), "
            "follow_up = CASE :follow_up WHEN '' THEN follow_up ELSE :follow_up END, "
            "credit = CASE :credit WHEN '' THEN credit ELSE :credit END, "
            "variant = CASE :variant WHEN '' THEN variant ELSE :variant END, "
            "last_seen = :now, anonymous = coalesce(:anonymous, anonymous) "
            "WHERE item = :item AND key = :key")) ||
        !statements->coverPage.prepare(QStringLiteral(
            "UPDATE runs SET first_page = min(coalesce(first_page, ?), ?), "
            "last_page = max(coalesce(last_page, ?), ?), new_ratings = new_ratings + ? "
            "WHERE id = ?")))
        return Fault::Unwritable;
    statements_ = std::move(statements);
    return std::nullopt;
}

std::optional<QString> LibraryWriter::moveAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path_ + QStringLiteral(".broken-") + stamp;
    QString aside = base;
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
    close();
    std::optional<Fault> fault = tryOpen(lockWait);
    std::optional<library::Problem> problem;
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
    if (fault) {
        close();
        problem = problemOf(*fault);
    }
    Q_EMIT opened({!fault, problem});
}

void LibraryWriter::stop(Library::RunId id, Run& run, Fault fault) {
    run.saving = false;
    Q_EMIT savingStopped(id, problemOf(fault));
}

void LibraryWriter::beginRun(Library::RunId id, const Item& item, const QDateTime& start) {
    Run& run = runs_[id];
    if (!statements_)
        return;
    namespace schema = library::schema;
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO items (market, item_id, seller_id, title, first_collected, "
            "last_collected) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (market, item_id) DO UPDATE "
            "SET seller_id = CASE excluded.seller_id WHEN '' THEN seller_id "
            "ELSE excluded.seller_id END, title = CASE excluded.title WHEN '' THEN title "
            "ELSE excluded.title END, last_collected = excluded.last_collected"));
        query.addBindValue(schema::marketName(item.market));
        query.addBindValue(schema::textValue(item.itemId));
        query.addBindValue(schema::textValue(item.sellerId));
        query.addBindValue(schema::textValue(item.title));
        query.addBindValue(start.toMSecsSinceEpoch());
        query.addBindValue(start.toMSecsSinceEpoch());
        if (!exec(query))
            return faultOf(error_);
        query.prepare(QStringLiteral("SELECT id FROM items WHERE market = ? AND item_id = ?"));
        query.addBindValue(schema::marketName(item.market));
        query.addBindValue(schema::textValue(item.itemId));
        if (!exec(query) || !query.next())
            return faultOf(error_);
        run.item = query.value(0).toLongLong();
        query.prepare(QStringLiteral("INSERT INTO runs (item, started) VALUES (?, ?)"));
        query.addBindValue(run.item);
        query.addBindValue(start.toMSecsSinceEpoch());
        if (!exec(query))
            return faultOf(error_);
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
    if (found == runs_.end() || !found->saving)
        return;
    Run& run = *found;
    namespace schema = library::schema;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 added = 0;
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        QSqlQuery& insert = statements_->insertRating;
        QSqlQuery& touch = statements_->touchRating;
        const QStringList keys = schema::ratingKeys(ratings);
        for (qsizetype place = 0; place < ratings.size(); ++place) {
            const Rating& r = ratings[place];
            const QString& key = keys[place];
            insert.bindValue(0, run.item);
            insert.bindValue(1, key);
            insert.bindValue(2, schema::textValue(r.id));
            insert.bindValue(3, schema::gradeValue(r.grade));
            insert.bindValue(4, schema::textValue(r.dateText));
            insert.bindValue(5, schema::dateValue(r.date));
            insert.bindValue(6, schema::textValue(r.comment));
            insert.bindValue(7, schema::textValue(r.followUp));
            insert.bindValue(8, schema::textValue(r.nickname));
            insert.bindValue(9, schema::textValue(r.credit));
            insert.bindValue(10, schema::textValue(r.variant));
            insert.bindValue(11, page);
            insert.bindValue(12, run.row);
            insert.bindValue(13, qint64(place));
            insert.bindValue(14, now);
            insert.bindValue(15, now);
            insert.bindValue(16, schema::anonymityValue(r.anonymous));
            if (!exec(insert))
                return faultOf(error_);
            if (insert.numRowsAffected() > 0) {
                ++added;
                continue;
            }
            touch.bindValue(QStringLiteral(":grade"), schema::gradeValue(r.grade));
            touch.bindValue(QStringLiteral(":follow_up"), schema::textValue(r.followUp));
            touch.bindValue(QStringLiteral(":credit"), schema::textValue(r.credit));
            touch.bindValue(QStringLiteral(":variant"), schema::textValue(r.variant));
            touch.bindValue(QStringLiteral(":now"), now);
            touch.bindValue(QStringLiteral(":anonymous"), schema::anonymityValue(r.anonymous));
            touch.bindValue(QStringLiteral(":item"), run.item);
            touch.bindValue(QStringLiteral(":key"), key);
            if (!exec(touch))
                return faultOf(error_);
        }
        QSqlQuery& cover = statements_->coverPage;
        for (int i = 0; i < 4; ++i)
            cover.bindValue(i, page);
        cover.bindValue(4, added);
        cover.bindValue(5, run.row);
        if (!exec(cover))
            return faultOf(error_);
        return std::nullopt;
    });
    if (fault)
        stop(id, run, *fault);
    else
        Q_EMIT pageSaved(id, page, added);
}

void LibraryWriter::endRun(Library::RunId id, const RunEnd& end, const QDateTime& time) {
    const auto told = qScopeGuard([this, id] { Q_EMIT runEnded(id); });
    Run run = runs_.take(id);
    if (!run.saving)
        return;
    const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.prepare(QStringLiteral(
            "UPDATE runs SET ended = ?, end_kind = ?, last_page_reached = ? WHERE id = ?"));
        query.addBindValue(time.toMSecsSinceEpoch());
        query.addBindValue(library::schema::endKindName(end.kind));
        query.addBindValue(end.lastPageReached ? 1 : 0);
        query.addBindValue(run.row);
        return exec(query) ? std::nullopt : std::optional(faultOf(error_));
    });
    if (fault)
        stop(id, run, *fault);
}

void LibraryWriter::removeItem(Market market, const QString& itemId) {
    bool removed = false;
    if (statements_) {
        qint64 item = 0;
        const std::optional<Fault> fault = transaction([&]() -> std::optional<Fault> {
            QSqlQuery query(QSqlDatabase::database(connection_, false));
            query.prepare(QStringLiteral("SELECT id FROM items WHERE market = ? AND item_id = ?"));
            query.addBindValue(library::schema::marketName(market));
            query.addBindValue(library::schema::textValue(itemId));
            if (!exec(query))
                return faultOf(error_);
            if (!query.next())
                return std::nullopt;
            item = query.value(0).toLongLong();
            for (const QString& statement : {QStringLiteral("DELETE FROM ratings WHERE item = ?"),
                                             QStringLiteral("DELETE FROM runs WHERE item = ?"),
                                             QStringLiteral("DELETE FROM items WHERE id = ?")}) {
                query.prepare(statement);
                query.addBindValue(item);
                if (!exec(query))
                    return faultOf(error_);
            }
            return std::nullopt;
        });
        removed = !fault;
        // A run of the item still going would write under a row that is gone.
        if (removed && item != 0)
            for (Run& run : runs_)
                if (run.item == item)
                    run.saving = false;
    }
    Q_EMIT itemRemoved(market, itemId, removed);
}

void LibraryWriter::readItem(Market market, const QString& itemId) {
    std::optional<Library::StoredRatings> stored;
    if (statements_)
        stored = library::readItem(QSqlDatabase::database(connection_, false), market, itemId);
    Q_EMIT itemRead(market, itemId, stored);
}
