/*
 * Tests the ratings Library against a real SQLite file, in a new temporary folder for each test.
 * Each test opens a Library through openLibrary, which waits for the asynchronous opened signal,
 * then feeds runs of pages through saveRun or beginRun, savePage and endRun. Results are checked
 * through the library's own readers and through RawFile, a separate QSQLITE connection that reads
 * or rewrites the file directly. Because saving happens later, tests wait on pageSaved,
 * savingStopped, itemRemoved or flushed with QSignalSpy before looking at the file. Faults come
 * from outside: a helper process that holds the lock or writes until killed, hand-edited older or
 * newer schemas, truncated copies, folder permissions and a file-size limit.
 */
#include "library/Library.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Write failures are provoked through POSIX permissions and resource limits.
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

// The ratings library: what it keeps, how it reads back, and the faults of its file.
class TestLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Gives each test function its own temporary folder, so no file or lock carries over from one
    // test to the next.
    void init();
    void cleanup();
    void freshFileInANewFolder();
    // QTest runs each test that has a matching _data function once per row that function adds,
    // fetching the columns with QFETCH.
    void ratingsComeBackWhole_data();
    void ratingsComeBackWhole();
    void versionOneFileUpgraded();
    void versionTwoFileUpgraded();
    void failedUpgradeLeavesTheFile();
    void ratingSeenAgain_data();
    void ratingSeenAgain();
    void repeatsWithinAPage();
    void seenAgainTakesWhatChanged_data();
    void seenAgainTakesWhatChanged();
    void seeingAgainMarksOnlyWhenLastSeen();
    void listOrderAcrossRuns();
    void pagesFromFirstToLast_data();
    void pagesFromFirstToLast();
    void runRecordsHowItEnded_data();
    void runRecordsHowItEnded();
    void endKindStoredByItsName_data();
    void endKindStoredByItsName();
    void everyEndKindHasAStoredName();
    void itemsCollectedLastFirst();
    void removeItem();
    void newRatingsCountedPerItem();
    void brokenFileMovedAside_data();
    void brokenFileMovedAside();
    void lockedAtOpen();
    void lockReleasedWithinTheWait();
    void lockedDuringRun();
    void lockedAtRunEndToldBeforeFlushed();
#ifdef Q_OS_UNIX
    void unwritableFolder_data();
    void unwritableFolder();
    void diskFullKeepsWhatWasStored();
#endif
    void newerFileUntouched();
    void killedWriterLosesAtMostThePageInFlight();

private:
    // The file always sits in a data subfolder that nothing creates in advance; tests that plant a
    // file first must make the folder themselves.
    QString path() const {
        return dir->filePath(QStringLiteral("data/ratings.sqlite"));
    }
    // A library at path(), opened; how that went in `opening`.
    std::unique_ptr<Library> openLibrary(Library::Opening* opening = nullptr,
                                         std::chrono::milliseconds lockWait = 5s);
    // Saves the pages as one run of `item` and waits until the last one is saved.
    Library::RunId saveRun(Library& library, const Item& item, const QList<QList<Rating>>& pages,
                           qint64 firstPage = 1);
    // Starts library_helper in `mode` on path() and waits for its first line.
    void startHelper(QProcess& helper, const QString& mode, const QByteArray& line);

    // Replaced in init and destroyed in cleanup, which deletes the folder with every file, journal
    // and moved-aside copy a test left; path() is only meaningful between the two.
    std::unique_ptr<QTemporaryDir> dir;
};

namespace {

// Both items share the item id 1001 but differ in market, so tests can show that ratings and
// new-rating counts are kept per market and item id, not per id alone.
const Item kItem{Market::Taobao, QStringLiteral("1001"), QStringLiteral("7"),
                 QStringLiteral("保温杯")};
const Item kOther{Market::Tmall, QStringLiteral("1001"), QStringLiteral("8"),
                  QStringLiteral("茶杯")};

// The names the runs table keeps for the kinds of end. Files hold them: they never change.
const QList<std::pair<RunEnd::Kind, QString>> kEndKindNames = {
    {RunEnd::Kind::Finished, "Finished"},
    {RunEnd::Kind::ItemEnd, "ItemEnd"},
    {RunEnd::Kind::PastItemEnd, "PastItemEnd"},
    {RunEnd::Kind::Stopped, "Stopped"},
    {RunEnd::Kind::EmptyLink, "EmptyLink"},
    {RunEnd::Kind::BadAddress, "BadAddress"},
    {RunEnd::Kind::NoItemId, "NoItemId"},
    {RunEnd::Kind::ShortLink, "ShortLink"},
    {RunEnd::Kind::PageRefused, "PageRefused"},
    {RunEnd::Kind::NoRatings, "NoRatings"},
    {RunEnd::Kind::ItemPageFailed, "ItemPageFailed"},
    {RunEnd::Kind::RatingPageFailed, "RatingPageFailed"},
    {RunEnd::Kind::NotUnderstood, "NotUnderstood"},
    {RunEnd::Kind::AccessRefused, "AccessRefused"},
    {RunEnd::Kind::LoginNeeded, "LoginNeeded"},
    {RunEnd::Kind::NoNewRatings, "NoNewRatings"},
    {RunEnd::Kind::NoSession, "NoSession"},
    {RunEnd::Kind::TokenFailed, "TokenFailed"},
};

// Builds a rating with every text field filled and a date text that agrees with its parsed day.
// Tests that change one field therefore compare against an otherwise identical rating. An empty id
// gives a rating the library has to recognise by its other fields.
Rating rating(const QString& id, const QString& nickname, const QString& comment = "不错",
              Grade grade = Grade::Good) {
    Rating r;
    r.id = id;
    r.grade = grade;
    r.dateText = QStringLiteral("2026-11-10 08:30:00");
    r.date = QDate(2026, 11, 10);
    r.comment = comment;
    r.nickname = nickname;
    r.credit = QStringLiteral("3");
    r.variant = QStringLiteral("颜色分类:白色");
    return r;
}

// One rating per id, in page order, each with a nickname built from its id, so no two of them
// share all their texts.
QList<Rating> ratings(std::initializer_list<const char*> ids) {
    QList<Rating> list;
    for (const char* id : ids)
        list.append(
            rating(QString::fromUtf8(id), QStringLiteral("buyer-") + QString::fromUtf8(id)));
    return list;
}

// Ids in list order; ratings without an id show as empty strings, which keeps their places visible
// when lists are compared.
QStringList idsOf(const QList<Rating>& ratings) {
    QStringList ids;
    for (const Rating& r : ratings)
        ids << r.id;
    return ids;
}

// A file that can't be opened gives a marker text rather than empty bytes, so a missing file never
// compares equal to an empty one.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// The file as another program sees it, through a connection of the test's own.
class RawFile {
public:
    // The connection name is fixed, so the tests keep each RawFile in its own scope and never let
    // two exist at once. The result of open() is not checked: a failed open shows up later as an
    // error text from rows or value.
    explicit RawFile(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    // Closes before removing; database(name_, false) fetches the connection without opening it
    // again.
    ~RawFile() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Every row the statement gives, its columns as text ("NULL" for none) joined by " | ".
    QStringList rows(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        QStringList rows;
        // A failing statement gives one row holding the error text, so a comparison with the
        // expected rows fails and prints the reason instead of matching an empty list.
        if (!query.exec(statement))
            return {QStringLiteral("error: ") + query.lastError().text()};
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << (query.value(i).isNull() ? QStringLiteral("NULL")
                                                    : query.value(i).toString());
            rows << columns.join(QStringLiteral(" | "));
        }
        return rows;
    }
    // Returns the first column of the first row, with values bound to each ? in order. An error
    // comes back as text starting with the error prefix. A statement with no rows, such as BEGIN,
    // DROP or UPDATE, gives a null QVariant, which tests compare with QVariant() to show it
    // succeeded.
    QVariant value(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.prepare(statement);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            return QString(QStringLiteral("error: ") + query.lastError().text());
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString name_ = QStringLiteral("raw");
};

} // namespace

// If this check fails, the test function is not run, so no test works without a folder.
void TestLibrary::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestLibrary::cleanup() {
    dir.reset();
}

std::unique_ptr<Library> TestLibrary::openLibrary(Library::Opening* opening,
                                                  std::chrono::milliseconds lockWait) {
    auto library = std::make_unique<Library>(path());
    // Must be set before open(). Tests pass 200 ms when a held lock should make opening or saving
    // fail quickly; otherwise the library waits up to 5 s.
    library->setLockWait(lockWait);
    // The spy is attached before open() so that an opened signal sent during or right after the
    // call is caught.
    QSignalSpy opened(library.get(), &Library::opened);
    library->open();
    // A null result when opened never arrives within 20 s; every caller's QVERIFY(library) turns
    // that into a failure.
    if (!opened.wait(20000))
        return nullptr;
    // The Opening is the first argument of the first opened signal.
    if (opening)
        *opening = opened.first().first().value<Library::Opening>();
    return library;
}

Library::RunId TestLibrary::saveRun(Library& library, const Item& item,
                                    const QList<QList<Rating>>& pages, qint64 firstPage) {
    // Counts every pageSaved signal from here on, so it assumes no other run's pages are still
    // being saved.
    QSignalSpy saved(&library, &Library::pageSaved);
    const Library::RunId run = library.beginRun(item, QDateTime::currentDateTime());
    // Page numbers run on from firstPage, one per list: firstPage 4 with two lists gives pages 4
    // and 5.
    for (qsizetype i = 0; i < pages.size(); ++i)
        library.savePage(run, firstPage + i, pages[i]);
    // Waits until there are as many pageSaved signals as pages. It gives up without failing after
    // 10 s with no new signal, so a page that never saves shows up in the caller's later checks.
    // With no pages it returns at once.
    while (saved.size() < pages.size() && saved.wait(10000)) {
    }
    return run;
}

void TestLibrary::startHelper(QProcess& helper, const QString& mode, const QByteArray& line) {
    // The helper takes the mode and the file's path, and prints one line once it is ready. For
    // lock mode that means the lock is held before the test goes on.
    helper.start(QStringLiteral(VANTOR_LIBRARY_HELPER), {mode, path()});
    QVERIFY(helper.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(helper.canReadLine(), 20000);
    QCOMPARE(helper.readLine().trimmed(), line);
}

void TestLibrary::freshFileInANewFolder() {
    // Opening where no data folder exists must create folder and file, report saving with no
    // problem, and leave a library with no items.
    Library::Opening opening;
    const auto library = openLibrary(&opening);
    QVERIFY(library);
    QVERIFY(opening.saving);
    QVERIFY(!opening.problem);
    RawFile raw(path());
    QCOMPARE(raw.value("PRAGMA user_version").toInt(), 3);
    QCOMPARE(raw.value("PRAGMA journal_mode").toString(), "wal");
    // The table names, sorted and joined by spaces into one string, so any extra or missing table
    // changes the text.
    QCOMPARE(raw.value("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                       "WHERE type = 'table' ORDER BY name)")
                 .toString(),
             "alert_ratings alerts items paused_markets ratings runs watches");
    QVERIFY(library->items().isEmpty());
    QVERIFY(!library->loadItem(kItem.market, kItem.itemId));
}

void TestLibrary::ratingsComeBackWhole_data() {
    QTest::addColumn<Rating>("stored");
    // Each row is one rating saved alone on page 4 and read back field by field. This comment
    // mixes escaped markup, a line break and an emoji, which must come back exactly as given.
    QTest::newRow("every field") << [] {
        Rating r = rating("8820001", "t***1", "质量很好&lt;br/&gt;\n😀", Grade::Neutral);
        r.followUp = QStringLiteral("用了一个月,还行");
        return r;
    }();
    // A rating with no id must still be stored and read back.
    QTest::newRow("no id") << rating({}, "buyer", "没有编号");
    QTest::newRow("no grade") << rating("1", "buyer", "c", Grade::None);
    QTest::newRow("bad") << rating("1", "buyer", "c", Grade::Bad);
    // A date text no day can be read from, stored with an invalid date, must come back with both
    // unchanged.
    QTest::newRow("text that names no day") << [] {
        Rating r = rating("1", "buyer");
        r.dateText = QStringLiteral("刚刚");
        r.date = QDate();
        return r;
    }();
    // A default Rating: empty texts, no date and the anonymity flag left unset.
    QTest::newRow("empty texts") << [] {
        Rating r;
        r.id = QStringLiteral("1");
        return r;
    }();
    // Today's lists mask every nickname and say who is anonymous.
    QTest::newRow("masked, named by its flag") << [] {
        Rating r = rating("1", "寒***炙");
        r.anonymous = false;
        return r;
    }();
    QTest::newRow("anonymous by its flag") << [] {
        Rating r = rating({}, "x**9");
        r.anonymous = true;
        return r;
    }();
}

void TestLibrary::ratingsComeBackWhole() {
    QFETCH(Rating, stored);
    const auto library = openLibrary();
    QVERIFY(library);
    // Saved as page 4 so that the page number read back differs from a default of 1.
    saveRun(*library, kItem, {{stored}}, 4);
    const auto loaded = library->loadItem(kItem.market, kItem.itemId);
    QVERIFY(loaded);
    QCOMPARE(loaded->item.sellerId, kItem.sellerId);
    QCOMPARE(loaded->item.title, kItem.title);
    QCOMPARE(loaded->ratings.size(), 1);
    const Rating& r = loaded->ratings.first();
    QCOMPARE(r.id, stored.id);
    QCOMPARE(r.grade, stored.grade);
    QCOMPARE(r.dateText, stored.dateText);
    QCOMPARE(r.date, stored.date);
    QCOMPARE(r.comment, stored.comment);
    QCOMPARE(r.followUp, stored.followUp);
    QCOMPARE(r.nickname, stored.nickname);
    QCOMPARE(r.credit, stored.credit);
    QCOMPARE(r.variant, stored.variant);
    QCOMPARE(r.anonymous, stored.anonymous);
    QCOMPARE(r.page, 4);
}

void TestLibrary::versionOneFileUpgraded() {
    {
        // Builds a current file with two rated ids in one run and, in a second run on page 2, two
        // ratings without ids, then rewrites it by hand into the older layout.
        const auto library = openLibrary();
        QVERIFY(library);
        saveRun(*library, kItem, {ratings({"1", "2"})});
        saveRun(*library, kItem, {{rating({}, "x"), rating({}, "y")}}, 2);
    }
    {
        // The file as the program before the anonymity flag wrote it: the ratings without an
        // id keyed by their date text as written, one of them twice in two date forms.
        RawFile raw(path());
        // Drops the later tables and the two newer columns. It also gives every rating without an
        // id a distinct old-style key built from its rowid.
        for (const char* table : {"watches", "alerts", "alert_ratings", "paused_markets"})
            raw.value(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
        raw.value("ALTER TABLE ratings DROP COLUMN anonymous");
        raw.value("ALTER TABLE ratings DROP COLUMN updated");
        raw.value("UPDATE ratings SET key = 'sha1:v1-' || rowid WHERE rating_id = ''");
        // Copies the rating of nickname x under another key, with its date written in another form
        // and a run number one higher. The upgrade then meets one rating stored twice.
        raw.value("INSERT INTO ratings SELECT item, 'sha1:v1-copy', rating_id, grade, "
                  "'2026年11月10日 08:30:00', date, comment, follow_up, nickname, credit, variant, "
                  "page, run + 1, place, first_seen, last_seen FROM ratings WHERE nickname = 'x'");
        // A day without a year put in the year of the run, and a year no rating has.
        raw.value("UPDATE ratings SET date_text = '12.30', date = '2026-12-30', "
                  "first_seen = ? WHERE key = '1'",
                  {QDateTime(QDate(2026, 1, 3), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()});
        raw.value("UPDATE ratings SET date_text = '0001-01-01', date = '0001-01-01' "
                  "WHERE key = '2'");
        // Version 1 makes the next open run every upgrade step up to 3.
        raw.value("PRAGMA user_version = 1");
    }
    const auto library = openLibrary();
    QVERIFY(library);
    RawFile raw(path());
    QCOMPARE(raw.value("PRAGMA user_version").toInt(), 3);
    // Dates read again on the day each rating was first seen.
    QCOMPARE(raw.value("SELECT date FROM ratings WHERE key = '1'").toString(), "2025-12-30");
    // The date of the year no rating has is dropped to NULL, not kept.
    QVERIFY(raw.value("SELECT date FROM ratings WHERE key = '2'").isNull());
    // Of the two copies of one rating, the first seen stays.
    QCOMPARE(raw.value("SELECT group_concat(run) FROM ratings WHERE nickname = 'x'").toString(),
             "2");
    const auto before = library->loadItem(kItem.market, kItem.itemId);
    // Four ratings are left: the two with ids and the two without, with the copy gone. They are
    // listed newest first, so the first run's 1 and 2 come last, as 2 then 1.
    QCOMPARE(before->ratings.size(), 4);
    QCOMPARE(idsOf(before->ratings).mid(2), QStringList({"2", "1"}));
    // The last one is rating 1, whose flag the old layout had no column for, so it stays unset.
    QVERIFY(!before->ratings.last().anonymous.has_value());
    // Keyed anew, the ratings without an id are held as a run sees them.
    const QList<Rating> noIds{rating({}, "x"), rating({}, "y")};
    QSignalSpy saved(library.get(), &Library::pageSaved);
    saveRun(*library, kItem, {noIds});
    // No new ratings: the keys the upgrade gave x and y match the keys a fresh run computes for
    // them.
    QCOMPARE(saved.last()[2].toLongLong(), 0);
    // Seen again with a flag, a stored rating takes it; seen without one, it keeps it.
    QList<Rating> page = ratings({"1", "2"});
    page[0].anonymous = true;
    page[1].anonymous = false;
    saveRun(*library, kItem, {page});
    // A later save without flags must leave the stored flags as they are.
    saveRun(*library, kItem, {ratings({"1", "2"})});
    const auto after = library->loadItem(kItem.market, kItem.itemId);
    QCOMPARE(after->ratings.size(), 4);
    QCOMPARE(after->ratings[2].anonymous, std::optional<bool>(false));
    QCOMPARE(after->ratings[3].anonymous, std::optional<bool>(true));
}

namespace {

// What a file of version 2 holds in the tables it shares with version 3.
const QStringList kVersionTwoTables = {"items", "runs", "ratings"};

// All rows of the three tables, each table in rowid order, as one flat list. Any changed value,
// row order or row count after the upgrade makes two lists differ.
QStringList versionTwoRows(const QString& path) {
    RawFile raw(path);
    QStringList rows;
    for (const QString& table : kVersionTwoTables)
        rows << raw.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    return rows;
}

} // namespace

void TestLibrary::versionTwoFileUpgraded() {
    // The fixture: the program before the watch list collected two items (a Taobao item over
    // two runs, the second never ended; a Tmall item stopped on page 1), with ratings without
    // an id, without a grade, with a follow-up and with a changed grade.
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("data"))));
    QVERIFY(QFile::copy(QStringLiteral(VANTOR_FIXTURES "/library/version2.sqlite"), path()));
    // Makes the copy writable by its owner, whatever permissions it came with.
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    const QStringList before = versionTwoRows(path());
    // The fixture holds 2 items, 3 runs and 7 ratings.
    QCOMPARE(before.size(), 2 + 3 + 7);

    Library::Opening opening;
    auto library = openLibrary(&opening);
    QVERIFY(library);
    QVERIFY(opening.saving);
    QVERIFY(!opening.problem);
    {
        RawFile raw(path());
        QCOMPARE(raw.value("PRAGMA user_version").toInt(), 3);
        // The four new tables exist and are empty.
        QCOMPARE(raw.value("SELECT (SELECT count(*) FROM watches) + (SELECT count(*) FROM alerts) "
                           "+ (SELECT count(*) FROM alert_ratings) + "
                           "(SELECT count(*) FROM paused_markets)")
                     .toInt(),
                 0);
    }
    // Every item, run and rating as it was, to the last column.
    QCOMPARE(versionTwoRows(path()), before);
    const QList<Library::StoredItem> items = library->items();
    QCOMPARE(items.size(), 2);
    const auto cup = library->loadItem(Market::Taobao, QStringLiteral("520001"));
    QVERIFY(cup);
    QCOMPARE(cup->item.title, "保温杯");
    // Six of the fixture's seven ratings belong to the Taobao item, newest first; the seventh is
    // the Tmall item's single rating.
    QCOMPARE(idsOf(cup->ratings), QStringList({"9004", "", "9003", "", "9002", "9001"}));
    QCOMPARE(cup->ratings[4].followUp, "卖家换了新的");
    QCOMPARE(cup->ratings[4].grade, Grade::Good);
    QCOMPARE(cup->ratings[4].anonymous, std::optional<bool>(true));
    QVERIFY(cup->whole);
    QCOMPARE(idsOf(library->loadItem(Market::Tmall, QStringLiteral("610002"))->ratings),
             QStringList({"7001"}));
    // The upgraded file saves as a fresh one does: a rating held is no new one.
    QSignalSpy saved(library.get(), &Library::pageSaved);
    Rating held;
    held.id = QStringLiteral("9004");
    held.grade = Grade::Bad;
    // Passes the item without seller or title, with one rating whose id is already held, carrying
    // only a grade, and one new id; exactly one new rating is expected.
    saveRun(*library, {Market::Taobao, QStringLiteral("520001"), {}, {}},
            {{held, rating("9005", "e")}});
    QCOMPARE(saved.last()[2].toLongLong(), 1);
}

void TestLibrary::failedUpgradeLeavesTheFile() {
    // A table of the new version's name already there: the upgrade fails part of the way.
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("data"))));
    QVERIFY(QFile::copy(QStringLiteral(VANTOR_FIXTURES "/library/version2.sqlite"), path()));
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    {
        RawFile raw(path());
        // A table of that name already there makes the upgrade fail partway.
        raw.value("CREATE TABLE alert_ratings (x)");
    }
    const QStringList before = versionTwoRows(path());
    Library::Opening opening;
    const auto library = openLibrary(&opening);
    QVERIFY(library);
    // The library still opens, but without saving and with fault Unwritable.
    QVERIFY(!opening.saving);
    QVERIFY(opening.problem);
    QCOMPARE(opening.problem->fault, library::Fault::Unwritable);
    QCOMPARE(versionTwoRows(path()), before);
    RawFile raw(path());
    // The file keeps version 2, its rows and no new tables apart from the one planted here: a
    // failed upgrade leaves nothing half done.
    QCOMPARE(raw.value("PRAGMA user_version").toInt(), 2);
    QCOMPARE(raw.value("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                       "WHERE type = 'table' ORDER BY name)")
                 .toString(),
             "alert_ratings items ratings runs");
}

// Each row saves first in one run, then second in another run for kItem or for kOther; secondIsNew
// says whether the second counts as new. For ratings without an id, credit and grade don't make a
// new rating. The variant, the date and time named, how text is split between nickname and
// comment, and having an id do.
void TestLibrary::ratingSeenAgain_data() {
    QTest::addColumn<Rating>("first");
    QTest::addColumn<Rating>("second");
    QTest::addColumn<bool>("otherItem");
    QTest::addColumn<bool>("secondIsNew");
    const Rating plain = rating({}, "buyer", "不错");
    // Copies plain and applies one change to the copy.
    const auto with = [&plain](auto change) {
        Rating r = plain;
        change(r);
        return r;
    };
    QTest::newRow("same id, edited comment")
        << rating("5", "buyer", "好") << rating("5", "buyer", "好,追评后改了") << false << false;
    QTest::newRow("same id, other item")
        << rating("5", "buyer") << rating("5", "buyer") << true << true;
    QTest::newRow("no id, same texts") << plain << plain << false << false;
    QTest::newRow("no id, other credit and grade") << plain << with([](Rating& r) {
        r.credit = QStringLiteral("9");
        r.grade = Grade::Bad;
    }) << false << false;
    QTest::newRow("no id, other variant")
        << plain << with([](Rating& r) { r.variant = QStringLiteral("颜色分类:黑色"); }) << false
        << true;
    QTest::newRow("no id, other day")
        << plain << with([](Rating& r) { r.dateText = QStringLiteral("2026-11-11"); }) << false
        << true;
    QTest::newRow("no id, text moved between fields") << with([](Rating& r) {
        r.nickname = QStringLiteral("ab");
        r.comment = QStringLiteral("c");
    }) << with([](Rating& r) {
        r.nickname = QStringLiteral("a");
        r.comment = QStringLiteral("bc");
    }) << false << true;
    // One rating as two sources date it: the day and the time it names decide.
    QTest::newRow("no id, the same date in another form")
        << with([](Rating& r) { r.dateText = QStringLiteral("2026-11-10 08:30:00"); })
        << with([](Rating& r) { r.dateText = QStringLiteral("2026年11月10日 08:30:00"); }) << false
        << false;
    // The same day, one hour apart: two ratings.
    QTest::newRow("no id, the same day at another time")
        << with([](Rating& r) { r.dateText = QStringLiteral("2026-11-10 08:30:00"); })
        << with([](Rating& r) { r.dateText = QStringLiteral("2026.11.10 09:30:00"); }) << false
        << true;
    QTest::newRow("id against none, same texts")
        << plain << with([](Rating& r) { r.id = QStringLiteral("5"); }) << false << true;
}

void TestLibrary::ratingSeenAgain() {
    QFETCH(Rating, first);
    QFETCH(Rating, second);
    QFETCH(bool, otherItem);
    QFETCH(bool, secondIsNew);
    const auto library = openLibrary();
    QVERIFY(library);
    QSignalSpy saved(library.get(), &Library::pageSaved);
    saveRun(*library, kItem, {{first}});
    saveRun(*library, otherItem ? kOther : kItem, {{second}});
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved[0][2].toLongLong(), 1);
    // The third argument of pageSaved is the number of new ratings on that page.
    QCOMPARE(saved[1][2].toLongLong(), secondIsNew ? 1 : 0);
    const qsizetype stored = library->loadItem(kItem.market, kItem.itemId)->ratings.size();
    // For the other item, the second rating is stored under kOther, so kItem still holds one.
    QCOMPARE(stored, secondIsNew && !otherItem ? 2 : 1);
    // When the second rating matched, the stored comment is still the first one's.
    if (!secondIsNew)
        QCOMPARE(library->loadItem(kItem.market, kItem.itemId)->ratings.first().comment,
                 first.comment);
}

void TestLibrary::repeatsWithinAPage() {
    // Two buyers the page lists apart are two ratings, whatever they share.
    const auto library = openLibrary();
    QVERIFY(library);
    Rating same = rating({}, "t***1", "此用户没有填写评价。");
    // The rating same appears three times and b once: four ratings, all new.
    const QList<Rating> page{same, rating({}, "b"), same, same};
    QSignalSpy saved(library.get(), &Library::pageSaved);
    saveRun(*library, kItem, {page});
    QCOMPARE(saved.last()[2].toLongLong(), 4);
    QCOMPARE(library->loadItem(kItem.market, kItem.itemId)->ratings.size(), 4);
    // The same page again adds nothing; a page with one more adds that one.
    saveRun(*library, kItem, {page});
    QCOMPARE(saved.last()[2].toLongLong(), 0);
    // The page now lists same four times, one more than is stored, so exactly one rating is new
    // and five are held.
    saveRun(*library, kItem, {page + QList<Rating>{same}});
    QCOMPARE(saved.last()[2].toLongLong(), 1);
    QCOMPARE(library->loadItem(kItem.market, kItem.itemId)->ratings.size(), 5);
}

void TestLibrary::seenAgainTakesWhatChanged_data() {
    // Each row saves first, then second, in two runs. It gives the grade, follow-up, credit and
    // variant expected afterwards, and whether the rating was marked updated.
    QTest::addColumn<Rating>("first");
    QTest::addColumn<Rating>("second");
    QTest::addColumn<Rating>("stored");
    QTest::addColumn<bool>("changed");
    const Rating bad = rating("5", "buyer", "很差", Grade::Bad);
    const auto with = [](Rating r, auto change) {
        change(r);
        return r;
    };
    const Rating good = with(bad, [](Rating& r) {
        r.grade = Grade::Good;
        r.followUp = QStringLiteral("卖家换了新的,好评");
        r.credit = QStringLiteral("120");
        r.variant = QStringLiteral("颜色分类:黑色");
    });
    // A later sighting with a new grade, follow-up, credit and variant replaces all four and marks
    // the rating updated.
    QTest::newRow("follow-up, class, credit and variant") << bad << good << good << true;
    // A page that leaves a field empty does not take what was stored.
    const Rating bare = with(bad, [](Rating& r) {
        r.grade = Grade::None;
        r.followUp.clear();
        r.credit.clear();
        r.variant.clear();
    });
    QTest::newRow("empty fields kept") << good << bare << good << false;
    QTest::newRow("nothing changed") << bad << bad << bad << false;
    const Rating noId = rating({}, "t***1", "一般", Grade::Neutral);
    // A rating without an id is still matched when only a follow-up appears, and it takes that
    // follow-up.
    QTest::newRow("no id, follow-up added")
        << noId << with(noId, [](Rating& r) { r.followUp = QStringLiteral("追评"); })
        << with(noId, [](Rating& r) { r.followUp = QStringLiteral("追评"); }) << true;
}

void TestLibrary::seenAgainTakesWhatChanged() {
    QFETCH(Rating, first);
    QFETCH(Rating, second);
    QFETCH(Rating, stored);
    QFETCH(bool, changed);
    const auto library = openLibrary();
    QVERIFY(library);
    saveRun(*library, kItem, {{first}});
    saveRun(*library, kItem, {{second}});
    const auto loaded = library->loadItem(kItem.market, kItem.itemId);
    QCOMPARE(loaded->ratings.size(), 1);
    const Rating& r = loaded->ratings.first();
    QCOMPARE(r.grade, stored.grade);
    QCOMPARE(r.followUp, stored.followUp);
    QCOMPARE(r.credit, stored.credit);
    QCOMPARE(r.variant, stored.variant);
    QCOMPARE(r.comment, first.comment);
    RawFile raw(path());
    // The updated column is set only in rows where a stored field actually changed.
    QCOMPARE(!raw.value("SELECT updated FROM ratings").isNull(), changed);
    // The library dialog's counts follow the class as it is now.
    const QList<Library::StoredItem> items = library->items();
    QCOMPARE(items.first().good, stored.grade == Grade::Good ? 1 : 0);
}

void TestLibrary::seeingAgainMarksOnlyWhenLastSeen() {
    const auto library = openLibrary();
    QVERIFY(library);
    saveRun(*library, kItem, {ratings({"1", "2"})});
    {
        RawFile raw(path());
        // Backdates both ratings to time 1, so a later last_seen shows as greater than 1 and an
        // untouched first_seen stays 1.
        raw.value("UPDATE ratings SET first_seen = 1, last_seen = 1");
    }
    QSignalSpy saved(library.get(), &Library::pageSaved);
    saveRun(*library, kItem, {ratings({"2", "3"})});
    // Of 2 and 3, only 3 is new.
    QCOMPARE(saved.first()[2].toLongLong(), 1);
    RawFile raw(path());
    // Gives first_seen and whether last_seen moved as one string: 1 0 means untouched, 1 1 means
    // seen again with first_seen kept.
    const QString seen = "SELECT first_seen || ' ' || (last_seen > 1) FROM ratings WHERE key = ?";
    QCOMPARE(raw.value(seen, {"1"}).toString(), "1 0");
    QCOMPARE(raw.value(seen, {"2"}).toString(), "1 1");
    // Rating 3 is new, so its first_seen is the time of the second run rather than 1.
    QVERIFY(raw.value(seen, {"3"}).toString() != "1 1");
    // Page and place stored for rating 2 after the second run listed it first on page 1.
    QCOMPARE(raw.value("SELECT page || ' ' || place FROM ratings WHERE key = '2'").toString(),
             "1 1");
}

void TestLibrary::listOrderAcrossRuns() {
    const auto library = openLibrary();
    QVERIFY(library);
    saveRun(*library, kItem, {ratings({"a1", "a2"}), ratings({"a3", "a4"})});
    // A later run finds two new ratings above one already held.
    saveRun(*library, kItem, {ratings({"n1", "n2", "a1"})});
    const auto loaded = library->loadItem(kItem.market, kItem.itemId);
    QVERIFY(loaded);
    // Newest first: the later run's two new ratings, in reverse page order, above the first run's
    // four. Rating a1, seen again, keeps its place and its page.
    QCOMPARE(idsOf(loaded->ratings), QStringList({"n2", "n1", "a4", "a3", "a2", "a1"}));
    QCOMPARE(loaded->ratings[2].page, 2);
    QCOMPARE(loaded->ratings[5].page, 1);
}

void TestLibrary::pagesFromFirstToLast_data() {
    // Each run as first page, last page, whether the item's last page was among them.
    QTest::addColumn<QList<int>>("runs");
    QTest::addColumn<bool>("whole");
    // The triple 1, 3, 1 is one run over pages 1 to 3 that reached the item's last page.
    QTest::newRow("one run to the end") << QList<int>{1, 3, 1} << true;
    QTest::newRow("one page, the last") << QList<int>{1, 1, 1} << true;
    QTest::newRow("stopped before the end") << QList<int>{1, 3, 0} << false;
    // The end was reached, but page 1 was never saved.
    QTest::newRow("to the end from page 2") << QList<int>{2, 3, 1} << false;
    // Pages 1 to 2, then 3 to 4 reaching the end, cover 1 to 4 with no gap.
    QTest::newRow("stopped, then went on") << QList<int>{1, 2, 0, 3, 4, 1} << true;
    QTest::newRow("the end first, the start later") << QList<int>{3, 4, 1, 1, 2, 0} << true;
    QTest::newRow("overlapping") << QList<int>{1, 3, 0, 2, 5, 1} << true;
    // Page 3 was never saved, so the item is not whole even though its end was reached.
    QTest::newRow("a page missing") << QList<int>{1, 2, 0, 4, 5, 1} << false;
    // A later run of page 1 alone that stops does not undo the earlier whole run.
    QTest::newRow("a later run of page 1 only") << QList<int>{1, 5, 1, 1, 1, 0} << true;
    // The end, page 4, was reached by a one-page run; a later run over pages 1 to 3 fills the gap.
    QTest::newRow("the end reached by a run that fell short")
        << QList<int>{1, 2, 0, 4, 4, 1, 1, 3, 0} << true;
}

void TestLibrary::pagesFromFirstToLast() {
    QFETCH(QList<int>, runs);
    QFETCH(bool, whole);
    {
        const auto library = openLibrary();
        QVERIFY(library);
        // The list holds triples; each triple becomes one run with one rating per page, whose id
        // is the page number.
        for (qsizetype i = 0; i < runs.size(); i += 3) {
            QList<QList<Rating>> pages;
            for (int page = runs[i]; page <= runs[i + 1]; ++page)
                pages << QList<Rating>{rating(QString::number(page), "buyer")};
            const Library::RunId run = saveRun(*library, kItem, pages, runs[i]);
            RunEnd end;
            end.kind = runs[i + 2] ? RunEnd::Kind::ItemEnd : RunEnd::Kind::Stopped;
            end.singlePage = false;
            end.lastPageReached = runs[i + 2] != 0;
            library->endRun(run, end, QDateTime::currentDateTime());
        }
    }
    // Closing waited for the ends of the runs.
    const Library library(path());
    const auto loaded = library.loadItem(kItem.market, kItem.itemId);
    QVERIFY(loaded);
    QCOMPARE(loaded->whole, whole);
}

void TestLibrary::runRecordsHowItEnded_data() {
    QTest::addColumn<RunEnd::Kind>("kind");
    QTest::addColumn<bool>("lastPageReached");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("the item's end") << RunEnd::Kind::ItemEnd << true << "ItemEnd 1";
    QTest::newRow("stopped") << RunEnd::Kind::Stopped << false << "Stopped 0";
    QTest::newRow("page failed") << RunEnd::Kind::RatingPageFailed << false << "RatingPageFailed 0";
    QTest::newRow("nothing new") << RunEnd::Kind::NoNewRatings << false << "NoNewRatings 0";
}

void TestLibrary::runRecordsHowItEnded() {
    QFETCH(RunEnd::Kind, kind);
    QFETCH(bool, lastPageReached);
    QFETCH(QString, recorded);
    const QDateTime start(QDate(2026, 11, 10), QTime(8, 0));
    {
        const auto library = openLibrary();
        QVERIFY(library);
        // Rating 2 is on both pages, so the run covers pages 2 to 3 with 3 distinct new ratings.
        const Library::RunId run = library->beginRun(kItem, start);
        library->savePage(run, 2, ratings({"1", "2"}));
        library->savePage(run, 3, ratings({"2", "3"}));
        RunEnd end;
        end.kind = kind;
        end.singlePage = false;
        end.lastPageReached = lastPageReached;
        // The run ends 90 s after it started, stored as a difference of 90000 ms.
        library->endRun(run, end, start.addSecs(90));
    }
    RawFile raw(path());
    QCOMPARE(raw.value("SELECT count(*) FROM runs").toInt(), 1);
    QCOMPARE(raw.value("SELECT (ended - started) || ' ' || first_page || ' ' || last_page || ' ' "
                       "|| new_ratings FROM runs")
                 .toString(),
             "90000 2 3 3");
    // The start is stored as milliseconds since the epoch.
    QCOMPARE(raw.value("SELECT started FROM runs").toLongLong(), start.toMSecsSinceEpoch());
    QCOMPARE(raw.value("SELECT end_kind || ' ' || last_page_reached FROM runs").toString(),
             recorded);
}

void TestLibrary::endKindStoredByItsName_data() {
    QTest::addColumn<RunEnd::Kind>("kind");
    QTest::addColumn<QString>("name");
    // One row per pinned pair, named by its stored name.
    for (const auto& [kind, name] : kEndKindNames)
        QTest::newRow(qPrintable(name)) << kind << name;
}

void TestLibrary::endKindStoredByItsName() {
    QFETCH(RunEnd::Kind, kind);
    QFETCH(QString, name);
    {
        const auto library = openLibrary();
        QVERIFY(library);
        const Library::RunId run = saveRun(*library, kItem, {ratings({"1"})});
        RunEnd end;
        // Only the kind is set; the other fields of RunEnd keep their defaults.
        end.kind = kind;
        library->endRun(run, end, QDateTime::currentDateTime());
    }
    RawFile raw(path());
    QCOMPARE(raw.value("SELECT end_kind FROM runs").toString(), name);
}

void TestLibrary::everyEndKindHasAStoredName() {
    // A kind added later needs its name above before a file may hold it.
    const QMetaEnum kinds = QMetaEnum::fromType<RunEnd::Kind>();
    for (int i = 0; i < kinds.keyCount(); ++i) {
        const auto kind = RunEnd::Kind(kinds.value(i));
        // The failure message names the enumerator that has no pinned name.
        QVERIFY2(std::any_of(kEndKindNames.cbegin(), kEndKindNames.cend(),
                             [kind](const auto& pinned) { return pinned.first == kind; }),
                 kinds.key(i));
    }
}

void TestLibrary::itemsCollectedLastFirst() {
    const QDateTime t1(QDate(2026, 11, 1), QTime(9, 0));
    const QDateTime t2 = t1.addDays(1), t3 = t1.addDays(2);
    const auto library = openLibrary();
    QVERIFY(library);
    QSignalSpy saved(library.get(), &Library::pageSaved);
    // All three runs are begun without waiting between them; the checks start only after three
    // pageSaved signals.
    Library::RunId run = library->beginRun(kItem, t1);
    library->savePage(run, 1,
                      {rating("1", "a", "", Grade::Good), rating("2", "b", "", Grade::Good),
                       rating("3", "c", "", Grade::Neutral), rating("4", "d", "", Grade::None)});
    run = library->beginRun(kOther, t2);
    library->savePage(run, 1, {rating("1", "a", "", Grade::Bad)});
    // The latest run's item page gave no title: the stored one stays.
    run = library->beginRun({kItem.market, kItem.itemId, QStringLiteral("70"), {}}, t3);
    library->savePage(run, 2, {rating("2", "b", "", Grade::Good)});
    QTRY_COMPARE(saved.size(), 3);

    // Listed by last collection, newest first: kItem, last collected at t3, before kOther at t2.
    const QList<Library::StoredItem> items = library->items();
    QCOMPARE(items.size(), 2);
    const Library::StoredItem& last = items[0];
    QCOMPARE(last.item.market, Market::Taobao);
    QCOMPARE(last.item.itemId, kItem.itemId);
    // The seller id is replaced by the latest run's value even though that run gave no title.
    QCOMPARE(last.item.sellerId, "70");
    QCOMPARE(last.item.title, kItem.title);
    QCOMPARE(last.firstCollected, t1);
    QCOMPARE(last.lastCollected, t3);
    // Counts for kItem: rating 2, seen again, adds nothing, so four ratings remain. Two are good
    // and one neutral, and the one with no grade is in none of the three counts.
    QCOMPARE(QList<qint64>({last.ratings, last.good, last.neutral, last.bad}),
             QList<qint64>({4, 2, 1, 0}));
    const Library::StoredItem& first = items[1];
    QCOMPARE(first.item.market, Market::Tmall);
    QCOMPARE(first.item.title, kOther.title);
    QCOMPARE(first.firstCollected, t2);
    QCOMPARE(first.lastCollected, t2);
    QCOMPARE(QList<qint64>({first.ratings, first.good, first.neutral, first.bad}),
             QList<qint64>({1, 0, 0, 1}));
}

void TestLibrary::removeItem() {
    const auto library = openLibrary();
    QVERIFY(library);
    saveRun(*library, kItem, {ratings({"1", "2"})});
    saveRun(*library, kOther, {ratings({"1"})});
    QSignalSpy removed(library.get(), &Library::itemRemoved);
    library->removeItem(kItem.market, kItem.itemId);
    QVERIFY(removed.wait());
    // The second argument of itemRemoved is the item id. The third is true here, where the removal
    // was written, and false where the file can't be written.
    QCOMPARE(removed.first()[1].toString(), kItem.itemId);
    QVERIFY(removed.first()[2].toBool());
    QVERIFY(!library->loadItem(kItem.market, kItem.itemId));
    QCOMPARE(library->items().size(), 1);
    QCOMPARE(idsOf(library->loadItem(kOther.market, kOther.itemId)->ratings), QStringList({"1"}));
    {
        RawFile raw(path());
        // Only kOther's item, run and rating remain: removing an item takes its runs and ratings
        // with it.
        QCOMPARE(raw.value("SELECT (SELECT count(*) FROM items) || ' ' || (SELECT count(*) FROM "
                           "runs) || ' ' || (SELECT count(*) FROM ratings)")
                     .toString(),
                 "1 1 1");
    }
    // Collected again, its ratings are new again.
    QSignalSpy saved(library.get(), &Library::pageSaved);
    saveRun(*library, kItem, {ratings({"1", "2"})});
    // Both ratings count as new again.
    QCOMPARE(saved.first()[2].toLongLong(), 2);
}

void TestLibrary::newRatingsCountedPerItem() {
    const auto library = openLibrary();
    QVERIFY(library);
    const Rating withoutId = rating({}, "buyer", "无编号");
    saveRun(*library, kItem, {{rating("1", "a"), withoutId}});
    Rating otherVariant = withoutId;
    otherVariant.variant = QStringLiteral("颜色分类:黑色");
    const QList<Rating> page = {rating("1", "a", "追评后"), withoutId, rating("2", "b"),
                                otherVariant};
    // Held: the same id with another comment, the same buyer's words without an id. New: another
    // id, the same words of another variant; and every one of them for another item.
    QSignalSpy saved(library.get(), &Library::pageSaved);
    saveRun(*library, kItem, {page});
    // Two new: rating 2 and the copy of another variant.
    QCOMPARE(saved.last()[2].toLongLong(), 2);
    const auto stored = library->loadItem(kItem.market, kItem.itemId);
    // Four stored: 1, the rating without an id, 2 and the other variant.
    QCOMPARE(stored->ratings.size(), 4);
    saveRun(*library, kOther, {page});
    // All four are new for kOther.
    QCOMPARE(saved.last()[2].toLongLong(), 4);
}

void TestLibrary::brokenFileMovedAside_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("half-copied") << "half-copied";
    QTest::newRow("half-copied, with its journal") << "journal";
}

void TestLibrary::brokenFileMovedAside() {
    QFETCH(QString, kind);
    const QString folder = dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    const QString wal = path() + QStringLiteral("-wal");
    if (kind == u"garbage") {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // About 6000 bytes of text in place of a database.
        file.write(QByteArray("this is no database\n").repeated(300));
    } else {
        // Each page holds 20 ratings with 500-character comments, so the file spans many database
        // pages.
        const auto page = [](int number) {
            QList<Rating> page;
            for (int i = 0; i < 20; ++i)
                page << rating(QStringLiteral("%1-%2").arg(number).arg(i), "buyer",
                               QString(500, QChar(u'好')));
            return page;
        };
        {
            const auto library = openLibrary();
            QVERIFY(library);
            saveRun(*library, kItem, {page(1), page(2), page(3)});
        }
        // Closed, the library folded its journal into the file. A later page in the journal
        // of a library still open is copied along with the file.
        QByteArray file = bytesOf(path());
        QByteArray journal;
        if (kind == u"journal") {
            const auto library = openLibrary();
            QVERIFY(library);
            saveRun(*library, kItem, {page(4)}, 4);
            file = bytesOf(path());
            journal = bytesOf(wal);
        }
        QFile copy(path());
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keeps only the first half of the file's bytes, as a copy interrupted midway would.
        copy.write(file.left(file.size() / 2));
        if (!journal.isEmpty()) {
            QFile copiedJournal(wal);
            QVERIFY(copiedJournal.open(QIODevice::WriteOnly | QIODevice::Truncate));
            copiedJournal.write(journal);
        }
    }
    // The broken bytes, and the journal (the marker when there is none), kept to compare with what
    // gets moved aside.
    const QByteArray broken = bytesOf(path());
    const QByteArray brokenJournal = bytesOf(wal);

    Library::Opening opening;
    auto library = openLibrary(&opening);
    QVERIFY(library);
    // Its journals went along with it.
    const QStringList aside =
        QDir(folder)
            .entryList({QStringLiteral("ratings.sqlite.broken-*")}, QDir::Files, QDir::Name)
            .filter(QRegularExpression(QStringLiteral(R"(^ratings\.sqlite\.broken-\d{8}-\d{6}$)")));
    QCOMPARE(aside.size(), 1);
    const QString moved = QDir(folder).filePath(aside.first());
    QCOMPARE(bytesOf(moved), broken);
    if (kind == u"journal")
        QCOMPARE(bytesOf(moved + QStringLiteral("-wal")), brokenJournal);
    QVERIFY(opening.saving);
    QVERIFY(opening.problem);
    QCOMPARE(opening.problem->fault, library::Fault::Broken);
    QCOMPARE(opening.problem->path, path());
    QCOMPARE(opening.problem->movedTo, moved);

    // The fresh library is empty and saves.
    QVERIFY(library->items().isEmpty());
    saveRun(*library, kOther, {ratings({"9"})});
    QCOMPARE(idsOf(library->loadItem(kOther.market, kOther.itemId)->ratings), QStringList({"9"}));
    // Closing lets the library fold its journal into the file, so the next opening must report no
    // problem.
    library.reset();
    // Told once: the next opening finds a sound file.
    library = openLibrary(&opening);
    QVERIFY(library);
    QVERIFY(opening.saving);
    QVERIFY(!opening.problem);
}

void TestLibrary::lockedAtOpen() {
    {
        const auto first = openLibrary();
        QVERIFY(first);
        saveRun(*first, kItem, {ratings({"1", "2"})});
    }
    QProcess helper;
    // In lock mode the helper holds the file's lock until its standard input closes.
    startHelper(helper, QStringLiteral("lock"), "locked");
    Library::Opening opening;
    // A wait of 200 ms makes the held lock fail the opening quickly.
    const auto library = openLibrary(&opening, 200ms);
    QVERIFY(library);
    QVERIFY(!opening.saving);
    QVERIFY(opening.problem);
    QCOMPARE(opening.problem->fault, library::Fault::Locked);
    QCOMPARE(opening.problem->path, path());

    // Closing the helper's input lets it exit and release the lock.
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished());
    // Not open for writing, it still lists and reads what the file holds.
    QSignalSpy listed(library.get(), &Library::itemsListed);
    // The Later calls answer by signal: itemsListed carries the list, and itemRatingsRead carries
    // an optional list as its second argument.
    library->listItemsLater();
    QVERIFY(listed.wait());
    QCOMPARE(listed.first().first().value<QList<Library::StoredItem>>().size(), 1);
    QSignalSpy read(library.get(), &Library::itemRatingsRead);
    library->readItemLater(kItem.market, kItem.itemId, 1, Library::From::Top);
    QVERIFY(read.wait());
    QCOMPARE(read.first()[1].value<std::optional<QList<Rating>>>()->size(), 2);
    // Asked again once the other program let go, it opens.
    QSignalSpy opened(library.get(), &Library::opened);
    // The same object may call open() again.
    library->open();
    QVERIFY(opened.wait());
    opening = opened.first().first().value<Library::Opening>();
    QVERIFY(opening.saving);
    QVERIFY(!opening.problem);
}

void TestLibrary::lockReleasedWithinTheWait() {
    const auto library = openLibrary();
    QVERIFY(library);
    QSignalSpy saved(library.get(), &Library::pageSaved);
    QSignalSpy stopped(library.get(), &Library::savingStopped);
    const Library::RunId run = library->beginRun(kItem, QDateTime::currentDateTime());
    library->savePage(run, 1, ratings({"1"}));
    QTRY_COMPARE(saved.size(), 1);

    QProcess helper;
    startHelper(helper, QStringLiteral("lock"), "locked");
    // The lock is held when page 2 arrives; with the default wait of 5 s the library waits rather
    // than failing.
    library->savePage(run, 2, ratings({"2"}));
    // The page waits for the lock; the caller goes on.
    QTest::qWait(300);
    QCOMPARE(saved.size(), 1);
    helper.closeWriteChannel();
    // Once the lock is released within the wait, page 2 saves and nothing is reported stopped.
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
    QCOMPARE(stopped.size(), 0);
    QCOMPARE(idsOf(library->loadItem(kItem.market, kItem.itemId)->ratings),
             QStringList({"2", "1"}));
}

void TestLibrary::lockedDuringRun() {
    const auto library = openLibrary(nullptr, 200ms);
    QVERIFY(library);
    QSignalSpy saved(library.get(), &Library::pageSaved);
    QSignalSpy stopped(library.get(), &Library::savingStopped);
    const Library::RunId run = library->beginRun(kItem, QDateTime::currentDateTime());
    library->savePage(run, 1, ratings({"1"}));
    QTRY_COMPARE(saved.size(), 1);

    QProcess helper;
    startHelper(helper, QStringLiteral("lock"), "locked");
    // Pages 2 and 3 both meet the lock, yet only one savingStopped comes for the run, with fault
    // Locked.
    library->savePage(run, 2, ratings({"2"}));
    library->savePage(run, 3, ratings({"3"}));
    QTRY_COMPARE(stopped.size(), 1);
    // savingStopped carries the run id and a Problem.
    QCOMPARE(stopped.first()[0].toLongLong(), run);
    QCOMPARE(stopped.first()[1].value<library::Problem>().fault, library::Fault::Locked);
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished());

    // The run's later page was dropped without telling again; the next run saves.
    const Library::RunId next = library->beginRun(kItem, QDateTime::currentDateTime());
    library->savePage(next, 1, ratings({"4"}));
    QTRY_COMPARE(saved.size(), 2);
    QCOMPARE(saved.last()[0].toLongLong(), next);
    QCOMPARE(stopped.size(), 1);
    // Only 4 and 1 are stored: pages 2 and 3 of the locked run are gone.
    QCOMPARE(idsOf(library->loadItem(kItem.market, kItem.itemId)->ratings),
             QStringList({"4", "1"}));
}

void TestLibrary::lockedAtRunEndToldBeforeFlushed() {
    const auto library = openLibrary(nullptr, 200ms);
    QVERIFY(library);
    const Library::RunId run = saveRun(*library, kItem, {ratings({"1"})});
    // Each run whose saving stopped, with its fault, then none for the flush.
    using Heard = QList<std::pair<Library::RunId, std::optional<library::Fault>>>;
    Heard heard;
    connect(library.get(), &Library::savingStopped, this,
            [&heard](Library::RunId stopped, const library::Problem& problem) {
                heard.append({stopped, problem.fault});
            });
    // A flush is recorded as 0 with no fault, to mark where it fell in the order.
    connect(library.get(), &Library::flushed, this, [&heard] { heard.append({0, std::nullopt}); });
    {
        // Another connection holds the write lock while the run's end is written.
        RawFile other(path());
        // BEGIN EXCLUSIVE gives no row, so a null QVariant shows it took the lock; an error would
        // come back as text.
        QCOMPARE(other.value("BEGIN EXCLUSIVE"), QVariant());
        RunEnd end;
        end.kind = RunEnd::Kind::Finished;
        library->endRun(run, end, QDateTime::currentDateTime());
        library->flush();
        // Waits inside the block, while the other connection still holds the lock.
        QTRY_COMPARE(heard.size(), 2);
        // ROLLBACK releases the lock before the file is read.
        QCOMPARE(other.value("ROLLBACK"), QVariant());
    }
    QCOMPARE(heard, Heard({{run, library::Fault::Locked}, {0, std::nullopt}}));
    // The run's page stays; only its end is missing.
    QCOMPARE(idsOf(library->loadItem(kItem.market, kItem.itemId)->ratings), QStringList({"1"}));
    RawFile raw(path());
    // The run row stays, with ended left NULL.
    QCOMPARE(raw.value("SELECT count(*) FROM runs WHERE ended IS NULL").toInt(), 1);
}

#ifdef Q_OS_UNIX
void TestLibrary::unwritableFolder_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("read-only folder holding the library") << true;
    QTest::newRow("folder that cannot be made") << false;
}

void TestLibrary::unwritableFolder() {
    QFETCH(bool, existing);
    const QString folder = dir->filePath(QStringLiteral("data"));
    if (existing) {
        const auto library = openLibrary();
        QVERIFY(library);
        saveRun(*library, kItem, {ratings({"1", "2"})});
    }
    // Read and search for everyone, with no write bits.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    // With an existing library, the temporary folder stays writable and the data folder becomes
    // read-only. Otherwise the temporary folder is read-only, so the data folder can't be made.
    QVERIFY(QFile::setPermissions(dir->path(), existing ? readOnly | QFile::WriteOwner : readOnly));
    if (existing)
        QVERIFY(QFile::setPermissions(folder, readOnly));
    // Permission bits do not bind root: the library is then opened as an ordinary user.
    const bool root = geteuid() == 0;
    // Restores root and write permission even when a check fails, so that QTemporaryDir can still
    // delete the folder.
    const auto restore = qScopeGuard([&] {
        if (root)
            QVERIFY(seteuid(0) == 0);
        const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QFile::setPermissions(dir->path(), writable);
        QFile::setPermissions(folder, writable);
    });
    if (root)
        QCOMPARE(seteuid(65534), 0);
    Library::Opening opening;
    {
        const auto library = openLibrary(&opening);
        QVERIFY(library);
        // A page is sent though the opening said it can't be saved; the checks below show it
        // changes nothing on disk.
        const Library::RunId run = library->beginRun(kItem, QDateTime::currentDateTime());
        library->savePage(run, 1, ratings({"3"}));
    }
    QVERIFY(!opening.saving);
    QVERIFY(opening.problem);
    QCOMPARE(opening.problem->fault, library::Fault::Unwritable);
    QCOMPARE(opening.problem->path, path());
    if (root)
        QCOMPARE(seteuid(0), 0);

    const Library library(path());
    const auto loaded = library.loadItem(kItem.market, kItem.itemId);
    // An existing file keeps only its first two ratings, and a missing folder is still not made.
    QCOMPARE(loaded.has_value(), existing);
    if (existing)
        QCOMPARE(idsOf(loaded->ratings), QStringList({"2", "1"}));
    else
        QVERIFY(!QFileInfo::exists(folder));
}

void TestLibrary::diskFullKeepsWhatWasStored() {
    const auto library = openLibrary();
    QVERIFY(library);
    QSignalSpy saved(library.get(), &Library::pageSaved);
    QSignalSpy stopped(library.get(), &Library::savingStopped);
    const Library::RunId run = library->beginRun(kItem, QDateTime::currentDateTime());
    library->savePage(run, 1, ratings({"1", "2"}));
    QTRY_COMPARE(saved.size(), 1);

    // No file may grow past 256 KiB: a page of long comments does not fit.
    constexpr rlim_t limit = 256 * 1024;
    // Both files must be under the limit before it is set, so only the large page runs into it.
    QVERIFY(QFileInfo(path()).size() < qint64(limit));
    QVERIFY(QFileInfo(path() + QStringLiteral("-wal")).size() < qint64(limit));
    QList<Rating> large;
    // 20 ratings of 30000 one-byte characters make about 600000 bytes, well over 256 KiB.
    for (int i = 0; i < 20; ++i)
        large << rating(QStringLiteral("x%1").arg(i), "buyer", QString(30000, u'x'));
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Restores the limit and the signal handler even when a check fails.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    });
    rlimit small = previous;
    small.rlim_cur = limit;
    // Only the soft limit is lowered, so it can be raised back to the earlier value.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    library->savePage(run, 2, large);
    QTRY_COMPARE(stopped.size(), 1);
    // Lifted as soon as the fault is reported, before the next run needs to write.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &previous), 0);
    QCOMPARE(stopped.first()[1].value<library::Problem>().fault, library::Fault::Unwritable);

    // What was stored stays, and the next run saves again.
    const Library::RunId next = library->beginRun(kItem, QDateTime::currentDateTime());
    library->savePage(next, 1, ratings({"3"}));
    QTRY_COMPARE(saved.size(), 2);
    QCOMPARE(idsOf(library->loadItem(kItem.market, kItem.itemId)->ratings),
             QStringList({"3", "2", "1"}));
    RawFile raw(path());
    // The failed write left the file sound.
    QCOMPARE(raw.value("PRAGMA integrity_check").toString(), "ok");
}

#endif

void TestLibrary::newerFileUntouched() {
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("data"))));
    {
        RawFile raw(path());
        // A file of version 4, beyond the 3 this library writes.
        raw.value("CREATE TABLE later (x)");
        raw.value("PRAGMA user_version = 4");
    }
    const QByteArray before = bytesOf(path());
    Library::Opening opening;
    {
        const auto library = openLibrary(&opening);
        QVERIFY(library);
        QSignalSpy saved(library.get(), &Library::pageSaved);
        QSignalSpy stopped(library.get(), &Library::savingStopped);
        const Library::RunId run = library->beginRun(kItem, QDateTime::currentDateTime());
        library->savePage(run, 1, ratings({"1"}));
        library->removeItem(kItem.market, kItem.itemId);
        // Nothing is listed, since the page was never stored.
        QVERIFY(library->items().isEmpty());
        // The spy can be attached after removeItem because itemRemoved arrives later, through the
        // event loop.
        QSignalSpy removed(library.get(), &Library::itemRemoved);
        QVERIFY(removed.wait());
        QVERIFY(!removed.first()[2].toBool());
        // Neither saved nor reported stopped: a newer file gets no writes at all, not failed ones.
        QCOMPARE(saved.size(), 0);
        QCOMPARE(stopped.size(), 0);
    }
    QVERIFY(!opening.saving);
    QVERIFY(opening.problem);
    QCOMPARE(opening.problem->fault, library::Fault::Newer);
    QCOMPARE(opening.problem->path, path());
    QCOMPARE(bytesOf(path()), before);
    // Its bytes are unchanged, and no journal was made beside it.
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-wal")));
}

void TestLibrary::killedWriterLosesAtMostThePageInFlight() {
    QProcess helper;
    // In write mode the helper prints a saved line with a page number after each commit; its
    // output is read until it reaches page 5 or later.
    helper.start(QStringLiteral(VANTOR_LIBRARY_HELPER), {QStringLiteral("write"), path()});
    QVERIFY(helper.waitForStarted());
    qint64 reported = 0; // the last page the helper said was committed
    const auto readReports = [&] {
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (line.startsWith("saved "))
                reported = line.mid(6).toLongLong();
        }
        return reported;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readReports() >= 5, 30000);
    // On Unix, kill() ends the helper at once, in the middle of whatever it was writing.
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    // Reads lines still buffered from before the kill, so reported holds the helper's last word.
    readReports();

    Library::Opening opening;
    const auto library = openLibrary(&opening);
    QVERIFY(library);
    QVERIFY(opening.saving);
    QVERIFY(!opening.problem);
    {
        RawFile raw(path());
        QCOMPARE(raw.value("PRAGMA integrity_check").toString(), "ok");
        // The helper's run was never ended.
        QCOMPARE(raw.value("SELECT count(*) FROM runs WHERE ended IS NULL").toInt(), 1);
    }
    const auto loaded = library->loadItem(Market::Taobao, QStringLiteral("1001"));
    QVERIFY(loaded);
    QMap<qint64, int> perPage;
    for (const Rating& r : loaded->ratings)
        ++perPage[r.page];
    // Every page from 1 on, each with all its ratings: a page is committed whole or not at all;
    // at most the page after the last one reported is there too.
    QCOMPARE(perPage.firstKey(), 1);
    // Keys start at 1 and there are as many keys as the last key, so no page is missing.
    QCOMPARE(perPage.size(), perPage.lastKey());
    QVERIFY2(
        perPage.lastKey() == reported || perPage.lastKey() == reported + 1,
        qPrintable(
            QStringLiteral("%1 pages stored, %2 reported").arg(perPage.lastKey()).arg(reported)));
    for (auto it = perPage.cbegin(); it != perPage.cend(); ++it)
        QCOMPARE(it.value(), 20);
}

// Runs with a QCoreApplication and no GUI, whose event loop delivers the signals the spies wait
// on.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
