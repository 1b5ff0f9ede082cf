#include "library/Lookup.h"

#include "library/Faults.h"
#include "library/Schema.h"
#include "library/Stored.h"
#include "library/Tables.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace library {

namespace {

// The fault of a file that could not be read, from the SQLite error.
Fault readingFault(const QSqlError& error) {
    switch (faultOf(error)) {
    case Fault::Locked:
        return Fault::LockedForReading;
    case Fault::Broken:
        return Fault::NotALibrary;
    default:
        return Fault::Unreadable;
    }
}

Lookup read(QSqlDatabase& db, Market market, const QString& itemId, const QString& path,
            const std::function<void(StoredReading&)>& readItem) {
    const auto failed = [&path](Fault fault) { return Lookup{false, Problem{fault, path, {}}}; };
    if (!db.open())
        return failed(readingFault(db.lastError()));
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failed(readingFault(query.lastError()));
    const int version = query.value(0).toInt();
    query.finish();
    if (version > schema::Version)
        return failed(Fault::Newer);
    // A file the library made holds a version from its first transaction on.
    if (version == 0)
        return failed(Fault::NotALibrary);
    // A half-copied file reads as a database until the pages it lacks are needed.
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return failed(readingFault(query.lastError()));
    if (query.value(0).toString() != u"ok")
        return failed(Fault::NotALibrary);
    query.finish();
    // Another program's database may carry a version too: the library's tables tell.
    const QStringList libraryTables = {tables::items::Table, tables::ratings::Table,
                                       tables::runs::Table};
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                   "AND name IN ('%1')")
                        .arg(libraryTables.join(QStringLiteral("', '")))) ||
        !query.next())
        return failed(readingFault(query.lastError()));
    if (query.value(0).toInt() != libraryTables.size())
        return failed(Fault::NotALibrary);
    query.finish();
    StoredReading reading(db, market, itemId);
    if (reading.found())
        readItem(reading);
    if (reading.failed())
        return failed(readingFault(reading.error()));
    return {reading.found(), std::nullopt};
}

} // namespace

Lookup lookUp(const QString& path, Market market, const QString& itemId,
              const std::function<void(StoredReading&)>& readItem,
              std::chrono::milliseconds lockWait) {
    // Named as missing rather than as a file that cannot be read.
    if (!QFileInfo::exists(path))
        return {false, Problem{Fault::Missing, path, {}}};
    Lookup found;
    const QString connection =
        QStringLiteral("vantor.library.lookup.") + QString::number(quintptr(&found), 16);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=") +
                             QString::number(lockWait.count()));
        found = read(db, market, itemId, path, readItem);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

} // namespace library
