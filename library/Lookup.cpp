#include "library/Lookup.h"

#include "library/Faults.h"
#include "library/Schema.h"
#include "library/Stored.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace library {

namespace {

QString textOf(const QSqlError& error, const QString& shownPath) {
    switch (faultOf(error)) {
    case Fault::Locked:
        return LockedForReadingText;
    case Fault::Broken:
        return NotALibraryText + shownPath;
    case Fault::Newer:
    case Fault::Unwritable:
        break;
    }
    return UnreadableText + shownPath;
}

Lookup read(QSqlDatabase& db, Market market, const QString& itemId, const QString& shownPath) {
    if (!db.open())
        return {std::nullopt, textOf(db.lastError(), shownPath)};
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return {std::nullopt, textOf(query.lastError(), shownPath)};
    const int version = query.value(0).toInt();
    query.finish();
    if (version > schema::Version)
        return {std::nullopt, NewerText};
    // A file the library made holds a version from its first transaction on.
    if (version == 0)
        return {std::nullopt, NotALibraryText + shownPath};
    // A half-copied file reads as a database until the pages it lacks are needed.
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return {std::nullopt, textOf(query.lastError(), shownPath)};
    if (query.value(0).toString() != u"ok")
        return {std::nullopt, NotALibraryText + shownPath};
    query.finish();
    // Another program's database may carry a version too: the library's tables tell.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                   "AND name IN ('items', 'ratings', 'runs')")) ||
        !query.next())
        return {std::nullopt, textOf(query.lastError(), shownPath)};
    if (query.value(0).toInt() != 3)
        return {std::nullopt, NotALibraryText + shownPath};
    query.finish();
    return {readItem(db, market, itemId), QString()};
}

} // namespace

Lookup lookUp(const QString& path, Market market, const QString& itemId,
              std::chrono::milliseconds lockWait) {
    const QString shownPath = QDir::toNativeSeparators(path);
    // Named as missing rather than as a file that cannot be read.
    if (!QFileInfo::exists(path))
        return {std::nullopt, MissingText + shownPath};
    const QString connection =
        QStringLiteral("vantor.library.lookup.") + QString::number(quintptr(&shownPath), 16);
    Lookup found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=") +
                             QString::number(lockWait.count()));
        found = read(db, market, itemId, shownPath);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

} // namespace library
