/*
 * Runs the built collector as a child process against a sample marketplace served by this process,
 * then checks its exit status, its standard output and error, and the SQLite library file it
 * leaves. environment() points every marketplace host at the local server and the configuration
 * and data folders at folders of the test's own, so stored sessions, settings and the default
 * library stay inside the test. collect() polls for the child's end while the event loop keeps
 * answering its requests. Tests that count requests clear market.requests first. The Unix-only
 * tests send signals, hold pages back, lock the library or limit file sizes while a run is under
 * way.
 */
#include "analysis/Figures.h"
#include "core/Rates.h"
#include "library/Library.h"
#include "tools/SampleMarket.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

// vantor-collect run as a program against the sample marketplace in this process.
class TestCollectCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void jsonLists_data();
    void jsonLists();
    void jsonForOneRun();
    void maskedNicknames_data();
    void maskedNicknames();
    void tsvRows_data();
    void tsvRows();
    void exitStatuses_data();
    void exitStatuses();
    void tableFormats();
    void sessionGoesOnlyWhereItShould();
    void storedSessionUsed();
    void loginPageEndsTheRun_data();
    void loginPageEndsTheRun();
    void pages_data();
    void pages();
    void stopTellsHowToResume_data();
    void stopTellsHowToResume();
    void pagesRefused_data();
    void pagesRefused();
    void startPastTheLastPage();
    void unclassifiedItem();
    void runsSavedToTheLibrary();
    void libraryFileAloneHoldsTheRun();
    void noLibrary();
    void brokenLibraryMovedAside();
    void newerLibraryAddsNothing();
    void fromLibrary_data();
    void fromLibrary();
    void everyRatingKept_data();
    void everyRatingKept();
    void seenAgainAsItIsNow();
    void fromLibraryGivesTheRunsTexts_data();
    void fromLibraryGivesTheRunsTexts();
    void fromLibraryInPageOrder();
    void fromLibraryRefused_data();
    void fromLibraryRefused();
    void fromLibraryLeavesTheFileAsItIs_data();
    void fromLibraryLeavesTheFileAsItIs();
    void analysisBesideTheOutput_data();
    void analysisBesideTheOutput();
    void analysisNotWritten();
    void newOnly_data();
    void newOnly();
    void newOnlyRefused_data();
    void newOnlyRefused();
    void twoCollectorsCountEachRatingOnce();
#ifdef Q_OS_UNIX
    void interruptWritesWhatWasCollected_data();
    void interruptWritesWhatWasCollected();
    void killedRunLeavesTheLibrarySound();
    void lateLibraryFailureToldOnce_data();
    void lateLibraryFailureToldOnce();
    void libraryLockedMidRunToldOnce();
    void sessionFileTooLarge_data();
    void sessionFileTooLarge();
    void sessionFileReadableByOthers_data();
    void sessionFileReadableByOthers();
    void ratingApiWholeItem();
    void ratingApiEnds_data();
    void ratingApiEnds();
    void ratingApiTokenKeptWithStoredSession();
    void ratingApiAppKey();
    void ratingApiRunsInTheLibrary();
#endif

private:
    // status stays -1, with empty texts, when the collector did not start or did not exit
    // normally, so any check of the status fails then.
    struct Outcome {
        int status = -1;
        QString out, err;
    };
    // Runs the collector while this process keeps serving its requests; `inChild` runs in the
    // collector's process before it starts.
    Outcome collect(const QStringList& arguments, const std::function<void()>& inChild = {});
    // The collector's environment: the sample marketplace's hosts, and folders of the test's own.
    QProcessEnvironment environment() const;
    QString link(const QString& id) const {
        return QStringLiteral("http://%1/item.htm?id=%2").arg(host, id);
    }
    // A file holding the Cookie header of kSecret, in `dir`.
    static QString cookieFile(const QTemporaryDir& dir);
    // The rating API requests the marketplace received.
    QList<SampleMarket::Request> apiRequests() const;
    // Keeps kSecret as the window's stored session, or forgets it.
    void storeSession(bool stored);

    SampleMarket market;
    QString host;
    // Becomes XDG_CONFIG_HOME for each collector started; a session file and settings written here
    // by storeSession reach the collector.
    QTemporaryDir configHome;
    // The collector's data folder, where the library is kept by default.
    QTemporaryDir dataHome;
    bool logging = false; // the collector logs every request and stop
};

// Starts the marketplace, keeps its host, and adds faulty items that later tests name by id. Each
// item copies refusing and changes only the faults it needs, so all share seller 77.
void TestCollectCli::initTestCase() {
    const quint16 port = market.start();
    QVERIFY(port != 0);
    host = QStringLiteral("127.0.0.1:%1").arg(port);
    SampleItem refusing;
    refusing.id = QStringLiteral("610000000006");
    refusing.sellerId = QStringLiteral("77");
    refusing.ratingFault = SampleItem::Fault::Refusal;
    market.addItem(refusing);
    SampleItem cut = refusing;
    cut.id = QStringLiteral("610000000002");
    cut.ratingFault = SampleItem::Fault::None;
    // The connection closes in the middle of the item page's body; the rating page itself has no
    // fault.
    cut.itemFault = SampleItem::Fault::CloseMidBody;
    market.addItem(cut);
    SampleItem refusingLater = refusing;
    refusingLater.id = QStringLiteral("610000000021");
    refusingLater.ratingFault = SampleItem::Fault::None;
    refusingLater.form = SampleItem::Form::TaobaoJson;
    // Page 1 is answered and later pages are refused, so a run over every page keeps page 1 and
    // stops at 2.
    refusingLater.refusedFromPage = 2;
    market.addItem(refusingLater);
    SampleItem held = refusingLater;
    held.id = QStringLiteral("610000000022");
    held.refusedFromPage = 0;
    // Pages from 2 on are held without an answer until releaseHeld(), which keeps a run waiting
    // mid-item for the signal, kill and lock tests.
    held.heldFromPage = 2;
    market.addItem(held);
    SampleItem loginWall = refusing;
    loginWall.id = QStringLiteral("610000000023");
    loginWall.ratingFault = SampleItem::Fault::LoginRedirect;
    market.addItem(loginWall);
    SampleItem longComment = refusing;
    longComment.id = QStringLiteral("610000000031");
    longComment.ratingFault = SampleItem::Fault::None;
    longComment.form = SampleItem::Form::TaobaoJson;
    // 40,000 characters that take three bytes each in UTF-8 give a comment of 120,000 bytes, which
    // is longer than a workbook cell takes and larger than the file-size limit used later.
    longComment.markedComment = QString(40'000, u'长');
    market.addItem(longComment);
    // Texts a file or the library could change: a lone surrogate, a leading byte-order mark,
    // a noncharacter.
    SampleItem oddTexts = refusing;
    oddTexts.id = QStringLiteral("610000000041");
    oddTexts.ratingFault = SampleItem::Fault::None;
    // This item's rating page is served as exactly this text instead of being generated.
    oddTexts.ratingText = QStringLiteral(
        R"(jsonp1({"currentPageNum":1,"maxPage":1,"comments":[)"
        R"({"rateId":1,"content":"x\ud83dA","rate":1,"date":"2026-11-10","user":{"nick":"a"}},)"
        R"({"rateId":2,"content":"\ufeff开头","rate":1,"date":"2026-11-10","user":{"nick":"b"}},)"
        R"({"rateId":3,"content":"a\uffffb","rate":-1,"date":"2026-11-10",)"
        R"("user":{"nick":"\ud83d"}}]}))");
    market.addItem(oddTexts);
    SampleItem errorPage = refusing;
    errorPage.id = QStringLiteral("610000000013");
    errorPage.ratingFault = SampleItem::Fault::ErrorStatus;
    market.addItem(errorPage);
}

void TestCollectCli::jsonLists_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("rated");
    QTest::newRow("taobao json list") << "http://HOST/item.htm?id=540000000007" << true;
    QTest::newRow("tmall json list") << "http://TMALL/item.htm?id=550000000008" << false;
}

void TestCollectCli::jsonLists() {
    QFETCH(QString, link);
    QFETCH(bool, rated);
    link.replace("HOST", host).replace("TMALL", QStringLiteral("localhost") + host.mid(9));
    const Outcome run = collect({"--format", "json", "--keep-anonymous", link});
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonArray rows = json["rows"].toArray();
    QVERIFY(!rows.isEmpty());
    // buyer_names lists every rating; with --keep-anonymous the rows hold every rating too, so the
    // counts match.
    QCOMPARE(json["buyer_names"].toArray().size(), rows.size());
    const int counted = json["good"].toInt() + json["neutral"].toInt() + json["bad"].toInt();
    // The list on the Tmall host has no classes: its ratings count in none of good, neutral or
    // bad, and each row's rating is empty.
    QCOMPARE(counted, rated ? int(rows.size()) : 0);
    int followUps = 0;
    for (const QJsonValue& row : rows) {
        QVERIFY(row["date"].toString().startsWith("2026-11-"));
        QVERIFY(!row["sku"].toString().isEmpty());
        QVERIFY(!row["id"].toString().isEmpty());
        QCOMPARE(row["rating"].toString().isEmpty(), !rated);
        followUps += row["follow_up"].toString().isEmpty() ? 0 : 1;
    }
    // At least one row of the list has a follow-up.
    QVERIFY(followUps > 0);
}

// The Cookie header the tests hand over. Its value and token are looked for in the output and the
// logs to show that they are not written there.
static const QByteArray kSecret = "t=s3cr3t-V4LUE; _tb_token_=tok9";

void TestCollectCli::maskedNicknames_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("rating pages") << "pages";
    QTest::newRow("rating API") << "api";
}

void TestCollectCli::maskedNicknames() {
    QFETCH(QString, source);
    // Today every nickname is masked; the flags say who chose to be anonymous.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ratings.sqlite"));
    // The item is served on the Tmall host.
    const QString item =
        QStringLiteral("http://localhost%1/item.htm?id=550000000025").arg(host.mid(9));
    const QStringList common{"--db",          db,         "--source", source, "--cookies",
                             cookieFile(dir), "--format", "json"};
    const Outcome run = collect(common + QStringList{"--pages", "1-", "--delay", "0", item});
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonArray rows = json["rows"].toArray();
    const qsizetype buyers = json["buyer_names"].toArray().size();
    QVERIFY(!rows.isEmpty());
    // The rows leave anonymous buyers out, while buyer_names keeps every rating, so fewer rows
    // than names shows that some buyers were flagged.
    QVERIFY2(rows.size() < buyers, "the anonymous buyers are left out");
    for (const QJsonValue& row : rows)
        QVERIFY(row["nick"].toString().contains(u'*'));
    // The library keeps the flags: read back, the same buyers are listed.
    const Outcome stored = collect(common + QStringList{"--from-db", item});
    QCOMPARE(stored.status, 0);
    // Rows read back from the library equal the fetched rows, so the anonymous flags were stored
    // with the ratings.
    QCOMPARE(QJsonDocument::fromJson(stored.out.toUtf8()).object()["rows"].toArray(), rows);
    const Outcome kept = collect(common + QStringList{"--from-db", "--keep-anonymous", item});
    QCOMPARE(QJsonDocument::fromJson(kept.out.toUtf8()).object()["rows"].toArray().size(), buyers);
}

void TestCollectCli::sessionGoesOnlyWhereItShould() {
    QTemporaryDir dir;
    QFile cookies(dir.filePath(QStringLiteral("cookies.txt")));
    QVERIFY(cookies.open(QIODevice::WriteOnly));
    // Two cookies of the marketplace's domain and one of another domain; only the first two may be
    // sent.
    cookies.write("# Netscape HTTP Cookie File\n"
                  ".taobao.com\tTRUE\t/\tTRUE\t1900000000\tt\ts3cr3t-V4LUE\n"
                  ".taobao.com\tTRUE\t/\tTRUE\t1900000000\t_tb_token_\ttok9\n"
                  ".example.com\tTRUE\t/\tFALSE\t0\tother\tnever\n");
    cookies.close();
    market.requests.clear();
    logging = true;
    const Outcome run =
        collect({"--cookies", cookies.fileName(), "--format", "json", link("520000000001")});
    logging = false;
    QCOMPARE(run.status, 0);
    // The item page and the rating page, both on the hosts set for the run.
    QCOMPARE(market.requests.size(), 2);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("Cookie"), kSecret);
    // Never in what the collector writes or logs.
    QVERIFY(!run.out.contains(u"s3cr3t") && !run.err.contains(u"s3cr3t"));
    QVERIFY(!run.out.contains(u"tok9") && !run.err.contains(u"tok9"));
    // Logging was on for this run, so the error output holds the network log lines that were
    // searched for the secret.
    QVERIFY(run.err.contains(u"vantor.net"));

    // Without the option nothing is sent; with --no-cookies neither.
    market.requests.clear();
    QCOMPARE(collect({"--no-cookies", link("520000000001")}).status, 0);
    // No session file has been stored yet in the test's configuration folder, so without --cookies
    // nothing is sent.
    QCOMPARE(collect({link("520000000001")}).status, 0);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("Cookie"), QByteArray());
    // A cookies file that does not exist refuses the run with status 2.
    QCOMPARE(collect({"--cookies", dir.filePath(QStringLiteral("none.txt")), link("1")}).status, 2);
}

void TestCollectCli::storedSessionUsed() {
    // The window keeps its session in the private file of this configuration folder.
    QDir(configHome.path()).mkpath(QStringLiteral("Mavro/Vantor"));
    QFile stored(configHome.filePath(QStringLiteral("Mavro/Vantor/session")));
    QVERIFY(stored.open(QIODevice::WriteOnly));
    stored.write(kSecret);
    stored.close();
    QFile settings(configHome.filePath(QStringLiteral("Mavro/Vantor.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The same settings that storeSession writes; together with the session file they make the
    // collector use the stored session.
    settings.write("[session]\nplace=2\n");
    settings.close();
    market.requests.clear();
    QCOMPARE(collect({link("520000000001")}).status, 0);
    QCOMPARE(market.requests.size(), 2);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("Cookie"), kSecret);
    market.requests.clear();
    QCOMPARE(collect({"--no-cookies", link("520000000001")}).status, 0);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("Cookie"), QByteArray());
    // Removed so that later tests run without a stored session.
    QVERIFY(QFile::remove(stored.fileName()) && QFile::remove(settings.fileName()));
}

void TestCollectCli::loginPageEndsTheRun_data() {
    QTest::addColumn<bool>("withSession");
    QTest::newRow("no session") << false;
    QTest::newRow("an expired session") << true;
}

void TestCollectCli::loginPageEndsTheRun() {
    QFETCH(bool, withSession);
    QTemporaryDir dir;
    QFile header(dir.filePath(QStringLiteral("cookie.txt")));
    QVERIFY(header.open(QIODevice::WriteOnly));
    header.write("Cookie: " + kSecret + "\n");
    header.close();
    QStringList arguments = {link("610000000023")};
    if (withSession)
        arguments = QStringList{"--cookies", header.fileName()} + arguments;
    const Outcome run = collect(arguments);
    // With or without a session, being sent to the login page ends the run with status 4 and
    // writes nothing to standard output.
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(u"登录信息已失效,请重新登录!"), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QVERIFY(!run.err.contains(u"s3cr3t"));
}

void TestCollectCli::tableFormats() {
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("评价.csv"));
    Outcome run = collect({"--format", "csv", "--output", csvPath, link("540000000007")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString());
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The CSV starts with a UTF-8 byte-order mark and a CRLF-ended header row of column titles.
    QVERIFY(bytes.startsWith(
        "\xEF\xBB\xBF序号,评价,用户评论,淘宝用户名,信用,商品,页码,日期,规格,追评\r\n"));
    // The item title, then page 1, then the date: the columns of a row as the header names them.
    QVERIFY(bytes.contains(",新款双肩包 大容量通勤背包,1,2026-11-"));

    // To standard output without --output; the workbook needs a file.
    run = collect({"--format", "csv", link("540000000007")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith(u"序号,评价"));
    // A workbook cannot go to standard output, so xlsx without --output is refused with status 2.
    QCOMPARE(collect({"--format", "xlsx", link("540000000007")}).status, 2);

    const QString xlsxPath = dir.filePath(QStringLiteral("评价.xlsx"));
    run = collect(
        {"--format", "xlsx", "--output", xlsxPath, "--keep-anonymous", link("540000000007")});
    QCOMPARE(run.status, 0);
    QFile xlsx(xlsxPath);
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    // A zip archive, as every workbook is.
    QVERIFY(xlsx.read(2) == "PK");
    QCOMPARE(run.err, QString());

    // A comment longer than Excel takes: the workbook is written, and the cut is told.
    run = collect({"--format", "xlsx", "--output", xlsxPath, link("610000000031")});
    QCOMPARE(run.status, 0);
    // The error output holds only the note that one cell was cut, and the run still ends with
    // status 0.
    QCOMPARE(run.err.trimmed(), "(1个单元格超过Excel的长度上限,已截断)");
}

// Item 540000000007 has three pages of 20 ratings each, which gives the ranges and counts below.
void TestCollectCli::pages_data() {
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("records");
    QTest::newRow("to the last page") << "1-"
                                      << "1-3" << true << 60;
    QTest::newRow("pages wanted") << "1-2"
                                  << "1-2" << false << 40;
    QTest::newRow("not from page 1") << "2-"
                                     << "2-3" << true << 40;
}

void TestCollectCli::pages() {
    QFETCH(QString, pages);
    QFETCH(QString, added);
    QFETCH(bool, reached);
    QFETCH(int, records);
    const Outcome run =
        collect({"--pages", pages, "--delay", "0", "--format", "json", link("540000000007")});
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["pages"].toString(), added);
    QCOMPARE(json["last_page_reached"].toBool(), reached);
    QVERIFY(json["stopped_at"].isNull());
    // Every rating read counts, including those of anonymous buyers that the rows leave out.
    QCOMPARE(json["buyer_names"].toArray().size(), records);
    const int rated = json["good"].toInt() + json["neutral"].toInt() + json["bad"].toInt();
    QCOMPARE(rated, records);
    // The advice only for the whole item.
    QCOMPARE(json["advice"].toString().startsWith(u"购买建议:好评率"), reached && pages == u"1-");
    QCOMPARE(json["advice"].isNull(), !(reached && pages == u"1-"));
    // Numbered over all the pages from the top.
    const QJsonArray rows = json["rows"].toArray();
    QCOMPARE(json["users"].toInt(), rows.size());
    for (qsizetype i = 1; i < rows.size(); ++i)
        QVERIFY(rows[i]["no"].toString().toInt() > rows[i - 1]["no"].toString().toInt());
    // Numbers run over every rating, so after anonymous rows are dropped the highest number shown
    // can be below the count but never above it.
    QVERIFY(rows.last()["no"].toString().toInt() <= records);
}

void TestCollectCli::stopTellsHowToResume_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QJsonValue>("collected");
    QTest::addColumn<int>("stoppedAt");
    QTest::addColumn<int>("names");
    QTest::addColumn<QString>("message");
    // Page 1 is collected and page 2 refused: pages "1-1", stopped at 2, and 20 names.
    QTest::newRow("refused at page 2")
        << "610000000021"
        << "1-" << QJsonValue(QStringLiteral("1-1")) << 2 << 20 << "淘宝拒绝了访问,请稍后再试!";
    // The item page fails, so nothing is collected: pages null and stopped at 3, the first page
    // asked for.
    QTest::newRow("item page cut off")
        << "610000000002"
        << "3-" << QJsonValue(QJsonValue::Null) << 3 << 0 << "商品页面读取失败!";
}

void TestCollectCli::stopTellsHowToResume() {
    QFETCH(QString, id);
    QFETCH(QString, pages);
    QFETCH(QJsonValue, collected);
    QFETCH(int, stoppedAt);
    QFETCH(int, names);
    QFETCH(QString, message);
    const Outcome run = collect({"--pages", pages, "--delay", "0", "--format", "json", link(id)});
    // Status 4 even though part of the item may have been collected.
    QCOMPARE(run.status, 4);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["pages"], collected);
    QCOMPARE(json["stopped_at"].toInt(), stoppedAt);
    QCOMPARE(json["last_page_reached"].toBool(), false);
    QVERIFY(json["advice"].isNull());
    QCOMPARE(json["buyer_names"].toArray().size(), names);
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    // The resume hint names the page the run stopped at, so a new run can go on from there.
    QVERIFY2(run.err.contains(QStringLiteral("resume with --pages %1-").arg(stoppedAt)),
             qPrintable(run.err));
}

void TestCollectCli::pagesRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("page 0") << QStringList{"--pages", "0-"} << 2;
    QTest::newRow("B before A") << QStringList{"--pages", "3-2"} << 2;
    QTest::newRow("no range") << QStringList{"--pages", "2"} << 2;
    QTest::newRow("not a number") << QStringList{"--pages", "a-"} << 2;
    QTest::newRow("past the highest page") << QStringList{"--pages", "1-100000"} << 2;
    QTest::newRow("single page 0") << QStringList{"--page", "0"} << 2;
    QTest::newRow("single page with decimals") << QStringList{"--page", "2.5"} << 2;
    QTest::newRow("single page past the highest") << QStringList{"--page", "100000"} << 2;
    QTest::newRow("with --page") << QStringList{"--page", "2", "--pages", "1-"} << 2;
    QTest::newRow("bad delay") << QStringList{"--pages", "1-", "--delay", "6-3"} << 2;
    // The very first page without ratings, as a single page's run.
    QTest::newRow("no ratings") << QStringList{"--pages", "1-", "--delay", "0"} << 3;
}

void TestCollectCli::pagesRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    // Item 520000000004 has no ratings; the flags are added in front of its link.
    const Outcome run = collect(arguments << link("520000000004"));
    QCOMPARE(run.status, status);
    // Whether refused or finding nothing, none of these runs writes to standard output.
    QCOMPARE(run.out, QString());
}

void TestCollectCli::startPastTheLastPage() {
    // The resume hint of a run stopped just past the item's last page.
    const Outcome run =
        collect({"--pages", "4-", "--delay", "0", "--format", "json", link("570000000010")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.trimmed(), "已到最后一页,没有更多评价!");
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QVERIFY(json["rows"].toArray().isEmpty());
    // No page added gives pages null, yet the last page is marked as reached, with no stop and no
    // advice.
    QVERIFY(json["pages"].isNull());
    QCOMPARE(json["last_page_reached"].toBool(), true);
    QVERIFY(json["advice"].isNull());
    QVERIFY(json["stopped_at"].isNull());
}

void TestCollectCli::unclassifiedItem() {
    // Every page of an item whose ratings have no class, ids of 19 digits each told apart.
    const QString tmall =
        QStringLiteral("http://localhost%1/item.htm?id=580000000018").arg(host.mid(9));
    const Outcome run =
        collect({"--pages", "1-", "--delay", "0", "--format", "json", "--keep-anonymous", tmall});
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["pages"].toString(), "1-3");
    QCOMPARE(json["last_page_reached"].toBool(), true);
    QVERIFY(json["advice"].isNull());
    // toBool(true) makes a missing key fail the check instead of passing it.
    QCOMPARE(json["classes"].toBool(true), false);
    const QJsonArray rows = json["rows"].toArray();
    QCOMPARE(rows.size(), 45);
    // The id stays a string, so all 19 digits come through; a double cannot hold that many
    // exactly.
    QCOMPARE(rows.first()["id"].toString(), "1234567890123459014");
}

// The ratings the library file at `path` holds for a Taobao item.
static qsizetype storedRatings(const QString& path, const QString& itemId) {
    const Library library(path);
    const std::optional<Library::StoredRatings> stored = library.loadItem(Market::Taobao, itemId);
    return stored ? stored->ratings.size() : -1;
}

void TestCollectCli::runsSavedToTheLibrary() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.sqlite"));
    Outcome run = collect({"--db", path, "--keep-anonymous", link("540000000007")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    // Every rating of the page, the anonymous buyers' too.
    QCOMPARE(storedRatings(path, "540000000007"), 20);
    // The same page again: seen again, nothing added; the next pages add theirs.
    QCOMPARE(collect({"--db", path, link("540000000007")}).status, 0);
    QCOMPARE(storedRatings(path, "540000000007"), 20);
    run = collect({"--db", path, "--pages", "1-", "--delay", "0", link("540000000007")});
    QCOMPARE(run.status, 0);
    // Pages 2 and 3 add 40 more: 20 + 40 = 60.
    QCOMPARE(storedRatings(path, "540000000007"), 60);
    const Library library(path);
    QCOMPARE(library.items().size(), 1);
    // The item is marked whole after a run from page 1 reached its last page.
    QVERIFY(library.loadItem(Market::Taobao, "540000000007")->whole);
}

void TestCollectCli::libraryFileAloneHoldsTheRun() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    const Outcome run = collect(
        {"--db", path, "--pages", "1-", "--delay", "0", "--format", "json", link("540000000007")});
    QCOMPARE(run.status, 0);
    // Once the collector has ended, the file is copied without its journal.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("ratings.sqlite"));
    QVERIFY(QFile::copy(path, copy));
    // The copy has no -wal file beside it, so finding all 60 ratings shows that they reached the
    // main file before the collector exited.
    QCOMPARE(storedRatings(copy, "540000000007"), 60);
}

void TestCollectCli::noLibrary() {
    const QString defaultFile = dataHome.filePath(QStringLiteral("Mavro/Vantor/ratings.sqlite"));
    // An earlier test may have left the default library, so it is removed before checking that
    // --no-db creates none.
    QFile::remove(defaultFile);
    const Outcome run = collect({"--no-db", "--format", "json", link("520000000001")});
    QCOMPARE(run.status, 0);
    QVERIFY(!QFile::exists(defaultFile));
    // No library, so nothing to tell of what it held.
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The rows are written, but without a library the key new_ratings is absent.
    QVERIFY(json.contains(u"rows") && !json.contains(u"new_ratings"));
    // Without either option, the window's library in the data folder.
    QCOMPARE(collect({link("520000000001")}).status, 0);
    // The default library sits in the data folder given as XDG_DATA_HOME.
    QCOMPARE(storedRatings(defaultFile, "520000000001"), 20);
    QVERIFY(QFile::remove(defaultFile));
    // --db and --no-db together are refused with status 2.
    QCOMPARE(collect({"--db", "x.sqlite", "--no-db", link("520000000001")}).status, 2);
}

void TestCollectCli::brokenLibraryMovedAside() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    QFile garbage(path);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // 4096 bytes that are not a SQLite file.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    const Outcome run = collect({"--db", path, "--format", "json", link("520000000001")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.count(u"评价库文件已损坏,已另存为:"), 1);
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("ratings.sqlite.broken-*")}, QDir::Files);
    // One copy is set aside, named after the file with a .broken- suffix, and the message names
    // it.
    QCOMPARE(aside.size(), 1);
    QVERIFY(run.err.contains(aside.first()));
    QFile kept(dir.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The broken content is kept unchanged in the copy.
    QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
    // The run went on into a fresh library.
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8())["buyer_names"].toArray().size(), 20);
    QCOMPARE(storedRatings(path, "520000000001"), 20);
}

void TestCollectCli::newerLibraryAddsNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // A library of a version higher than the collector knows.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 4")));
    }
    QSqlDatabase::removeDatabase("newer");
    const Outcome run = collect({"--db", path, "--format", "json", link("520000000001")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.trimmed(), "评价库版本较新,请升级本程序");
    // A library in use, to which the run could add nothing.
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["buyer_names"].toArray().size(), 20);
    // new_ratings is present but null: a library was in use and added nothing, unlike the absent
    // key when there is no library.
    QVERIFY(json.contains(u"new_ratings") && json["new_ratings"].isNull());
}

void TestCollectCli::fromLibrary_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("tsv") << "tsv"
                         << "540000000007" << QStringList{};
    QTest::newRow("csv, anonymous kept") << "csv"
                                         << "540000000007" << QStringList{"--keep-anonymous"};
    QTest::newRow("json") << "json"
                          << "540000000007" << QStringList{};
    // Item 580000000018 has no classes and is served on the Tmall host.
    QTest::newRow("json, no classes") << "json"
                                      << "580000000018" << QStringList{"--keep-anonymous"};
}

void TestCollectCli::fromLibrary() {
    QFETCH(QString, format);
    QFETCH(QString, id);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    // Ids starting with 58 are served on the Tmall host, the others on the main host.
    const QString item =
        id.startsWith(u"58")
            ? QStringLiteral("http://localhost%1/item.htm?id=%2").arg(host.mid(9), id)
            : link(id);
    // What a run over every page wrote is written again from the library alone.
    const Outcome collected = collect(
        QStringList{"--db", path, "--pages", "1-", "--delay", "0", "--format", format, item} +
        options);
    QCOMPARE(collected.status, 0);
    market.requests.clear();
    const Outcome stored =
        collect(QStringList{"--db", path, "--from-db", "--format", format, item} + options);
    QCOMPARE(stored.status, 0);
    QCOMPARE(stored.err, QString());
    // A run from the library fetches nothing.
    QVERIFY(market.requests.isEmpty());
    if (format != u"json") {
        // CSV and TSV read back from the library must equal the fetched output byte for byte.
        QCOMPARE(stored.out, collected.out);
        return;
    }
    QJsonObject fromRun = QJsonDocument::fromJson(collected.out.toUtf8()).object();
    QJsonObject fromLibrary = QJsonDocument::fromJson(stored.out.toUtf8()).object();
    QVERIFY(!fromLibrary["rows"].toArray().isEmpty());
    // What only a fetch can tell.
    for (const char* key : {"page", "rating_address", "new_ratings"}) {
        fromRun.remove(QLatin1String(key));
        fromLibrary.remove(QLatin1String(key));
    }
    // Apart from those keys, the JSON from the library matches the JSON of the run.
    QCOMPARE(fromLibrary, fromRun);
}

void TestCollectCli::analysisBesideTheOutput_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("graded");
    QTest::newRow("graded") << "http://HOST/item.htm?id=540000000007" << true;
    QTest::newRow("no classes") << "http://TMALL/item.htm?id=580000000018" << false;
}

void TestCollectCli::analysisBesideTheOutput() {
    QFETCH(QString, link);
    QFETCH(bool, graded);
    link.replace("HOST", host).replace("TMALL", QStringLiteral("localhost") + host.mid(9));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    const QString fromRun = dir.filePath(QStringLiteral("run.json"));
    const Outcome run = collect({"--db", path, "--pages", "1-", "--delay", "0", "--format", "json",
                                 "--analysis", fromRun, link});
    QCOMPARE(run.status, 0);
    const QJsonObject output = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QFile file(fromRun);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonObject figures = QJsonDocument::fromJson(bytes, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject lists its keys in sorted order, so the order as written is checked on the bytes
    // below.
    QCOMPARE(figures.keys(),
             QStringList({"classes", "good_rate", "months", "terms", "undated", "variants"}));
    // In the written order: the months first, then the undated count, the variants, the terms,
    // the classes and the good-rating rate.
    QVERIFY(bytes.startsWith("{\"months\":["));
    qsizetype at = 0;
    for (const QByteArray key : {"],\"undated\":", ",\"variants\":[", "],\"terms\":[",
                                 "],\"classes\":", ",\"good_rate\":"}) {
        // Each key must be found strictly after the previous one, which fixes the order the file
        // was written in.
        const qsizetype found = bytes.indexOf(key, at);
        QVERIFY2(found > at, key.constData());
        at = found;
    }
    QCOMPARE(figures["classes"].toBool(), graded);

    // Every rating collected counts, anonymous buyers' too, which the rows leave out.
    const qsizetype ratings = output["buyer_names"].toArray().size();
    QVERIFY(ratings > output["rows"].toArray().size());
    qsizetype inMonths = 0;
    qint64 good = 0, neutral = 0, bad = 0;
    for (const QJsonValue& month : figures["months"].toArray()) {
        QCOMPARE(month["month"].toString(), "2026-11");
        good += month["good"].toInt();
        neutral += month["neutral"].toInt();
        bad += month["bad"].toInt();
        inMonths += month["good"].toInt() + month["neutral"].toInt() + month["bad"].toInt() +
                    month["unclassified"].toInt();
    }
    QCOMPARE(figures["months"].toArray().size(), 1);
    QCOMPARE(figures["undated"].toInt(), 0);
    // The month counts, the unclassified ones included, add up to every rating.
    QCOMPARE(inMonths, ratings);
    QCOMPARE(good, output["good"].toInt());
    QCOMPARE(neutral, output["neutral"].toInt());
    QCOMPARE(bad, output["bad"].toInt());

    const QJsonArray variants = figures["variants"].toArray();
    QCOMPARE(variants.size(), 1);
    // Every rating of the item shares one variant, the sku of the first row.
    QCOMPARE(variants[0]["variant"].toString(), output["rows"][0]["sku"].toString());
    QCOMPARE(variants[0]["count"].toInt(), ratings);
    QCOMPARE(variants[0]["neutral_bad"].toInt(), neutral + bad);

    // The most used first; where no rating has a class, every comment counts.
    const QJsonArray terms = figures["terms"].toArray();
    QVERIFY(!terms.isEmpty());
    // At most 30 terms are written.
    QVERIFY(terms.size() <= 30);
    int before = terms.isEmpty() ? 0 : terms[0]["neutral_bad"].toInt();
    for (const QJsonValue& term : terms) {
        QVERIFY(!term["term"].toString().isEmpty());
        QVERIFY(term["neutral_bad"].toInt() <= before);
        before = term["neutral_bad"].toInt();
        // A term's neutral-and-bad count can only be as large as the neutral and bad ratings when
        // they are graded, or as the whole count when nothing has a class.
        QVERIFY(before <= (graded ? neutral + bad : ratings));
        if (!graded)
            QCOMPARE(term["good"].toInt(), 0);
    }

    // The shares, ratios and the rate are the analysis's own, with the window's one decimal;
    // where no rating has a class there is none.
    const auto shownIn = [](const QJsonValue& figure) {
        // Formats a written number with one decimal, or gives an empty text for null.
        return figure.isNull() ? QString() : QString::number(figure.toDouble(), 'f', 1);
    };
    const auto shown = [graded](std::optional<qint64> tenths) {
        // Gives the analysis's own value as the window shows it, or an empty text when it is
        // missing or nothing is graded.
        return graded && tenths ? tenthsText(*tenths) : QString();
    };
    for (const QJsonValue& month : figures["months"].toArray()) {
        analysis::MonthCounts counts;
        counts.good = month["good"].toInt();
        counts.neutral = month["neutral"].toInt();
        counts.bad = month["bad"].toInt();
        counts.unclassified = month["unclassified"].toInt();
        QCOMPARE(shownIn(month["neutral_bad_share"]), shown(analysis::neutralBadShare(counts)));
    }
    analysis::VariantCounts variant;
    variant.count = variants[0]["count"].toInt();
    variant.neutralBad = variants[0]["neutral_bad"].toInt();
    QCOMPARE(shownIn(variants[0]["neutral_bad_share"]), shown(analysis::neutralBadShare(variant)));
    for (const QJsonValue& term : terms) {
        analysis::TermCounts counts;
        counts.neutralBad = term["neutral_bad"].toInt();
        counts.good = term["good"].toInt();
        QCOMPARE(shownIn(term["ratio"]), shown(analysis::shareRatio(counts, neutral + bad, good)));
    }
    const QString rate = shown(goodRate(good, neutral + bad));
    QCOMPARE(shownIn(figures["good_rate"]), rate);
    const QByteArray ending =
        ",\"good_rate\":" + (graded ? rate.toUtf8() : QByteArrayLiteral("null")) + "}\n";
    QVERIFY2(bytes.endsWith(ending), ending.constData());
    // The buying advice gives the same rate.
    if (graded)
        QVERIFY(output["advice"].toString().startsWith(u"购买建议:好评率" + rate + u'%'));

    // The library gives the same figures without fetching.
    market.requests.clear();
    const QString fromLibrary = dir.filePath(QStringLiteral("library.json"));
    const Outcome stored = collect({"--db", path, "--from-db", "--analysis", fromLibrary,
                                    "--output", dir.filePath(QStringLiteral("rows.tsv")), link});
    QCOMPARE(stored.status, 0);
    QVERIFY(market.requests.isEmpty());
    QFile again(fromLibrary);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The analysis from the library matches the one written by the run, byte for byte.
    QCOMPARE(again.readAll(), bytes);
}

void TestCollectCli::analysisNotWritten() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/analysis.json"));
    const Outcome run =
        collect({"--no-db", "--format", "json", "--analysis", missing, link("520000000001")});
    // A file that cannot be written ends the run with status 4.
    QCOMPARE(run.status, 4);
    QVERIFY(run.err.contains(QStringLiteral("导出失败!无法写入文件:") +
                             QDir::toNativeSeparators(missing)));
    // The rows were written all the same.
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8())["buyer_names"].toArray().size(), 20);
    // An empty file name for --analysis is refused with status 2.
    QCOMPARE(collect({"--no-db", "--analysis=", link("520000000001")}).status, 2);
}

void TestCollectCli::everyRatingKept_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("ratings");
    // Ratings without ids that share buyer, words and day, on one page and on look-alike pages.
    QTest::newRow("look-alike pages of default ratings") << "570000000026" << 60;
    QTest::newRow("five thousand on one page") << "520000000005" << 5000;
}

void TestCollectCli::everyRatingKept() {
    QFETCH(QString, id);
    QFETCH(int, ratings);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ratings.sqlite"));
    const QStringList common{"--db", db, "--keep-anonymous", "--format", "json"};
    const auto rowsOf = [](const Outcome& o) {
        return QJsonDocument::fromJson(o.out.toUtf8()).object()["rows"].toArray();
    };
    const QStringList run{"--pages", "1-", "--delay", "0", link(id)};
    const Outcome first = collect(common + run);
    QCOMPARE(first.status, 0);
    QCOMPARE(rowsOf(first).size(), ratings);
    // The first run adds every rating it finds.
    QCOMPARE(QJsonDocument::fromJson(first.out.toUtf8()).object()["new_ratings"].toInt(), ratings);
    const Outcome stored = collect(common + QStringList{"--from-db", link(id)});
    QCOMPARE(rowsOf(stored).size(), ratings);
    // The same pages again add nothing.
    const Outcome again = collect(common + run);
    // The second run adds none and loses none: the library still lists the same count.
    QCOMPARE(QJsonDocument::fromJson(again.out.toUtf8()).object()["new_ratings"].toInt(), 0);
    QCOMPARE(rowsOf(collect(common + QStringList{"--from-db", link(id)})).size(), ratings);
}

void TestCollectCli::seenAgainAsItIsNow() {
    // Between two runs a buyer added a follow-up to a 差评 and turned it into a 好评.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ratings.sqlite"));
    const QStringList common{"--db", db, "--keep-anonymous", "--format", "json"};
    const QString item = link(QStringLiteral("570000000027"));
    // The marketplace answers the second run with the changed rating.
    QCOMPARE(collect(common + QStringList{item}).status, 0);
    QCOMPARE(collect(common + QStringList{item}).status, 0);
    const Outcome stored =
        collect(common + QStringList{"--from-db", "--analysis",
                                     dir.filePath(QStringLiteral("a.json")), item});
    QCOMPARE(stored.status, 0);
    const QJsonArray rows = QJsonDocument::fromJson(stored.out.toUtf8()).object()["rows"].toArray();
    // The revised rating is kept once, not added as a second one.
    QCOMPARE(rows.size(), 20);
    const QJsonObject revised = rows.last().toObject();
    QCOMPARE(revised["comment"].toString(), "收到时杯盖是坏的");
    QCOMPARE(revised["rating"].toString(), "好评");
    QCOMPARE(revised["follow_up"].toString(), "追评：卖家补发了新杯盖,改成好评");
}

void TestCollectCli::fromLibraryInPageOrder() {
    // Pages 2 and 3 collected before page 1: written as one run over pages 1 to 3 writes them.
    QTemporaryDir dir;
    const QString item = link(QStringLiteral("560000000009"));
    // Any failing run gives an empty array, so the comparison then fails instead of passing.
    const auto rowsOf = [&](const QString& db, const QList<QStringList>& runs) {
        const QStringList common{"--db", dir.filePath(db), "--keep-anonymous", "--format", "json"};
        for (const QStringList& run : runs)
            if (collect(common + run + QStringList{"--delay", "0", item}).status != 0)
                return QJsonArray();
        return QJsonDocument::fromJson(
                   collect(common + QStringList{"--from-db", item}).out.toUtf8())
            .object()["rows"]
            .toArray();
    };
    const QJsonArray whole = rowsOf(QStringLiteral("whole.sqlite"), {{"--pages", "1-3"}});
    QCOMPARE(whole.size(), 60);
    // Pages 2 to 3 and then page 1, read back from the library, give the same rows in the same
    // order as one run over pages 1 to 3.
    QCOMPARE(rowsOf(QStringLiteral("parts.sqlite"), {{"--pages", "2-3"}, {"--pages", "1-1"}}),
             whole);
}

void TestCollectCli::fromLibraryGivesTheRunsTexts_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("json") << "json";
    QTest::newRow("csv") << "csv";
    QTest::newRow("tsv") << "tsv";
}

void TestCollectCli::fromLibraryGivesTheRunsTexts() {
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ratings.sqlite"));
    const QStringList common{"--db", db, "--keep-anonymous", "--format", format};
    const Outcome run = collect(common + QStringList{link("610000000041")});
    QCOMPARE(run.status, 0);
    // The text after the byte-order mark comes through.
    QVERIFY(run.out.contains(u"开头"));
    const Outcome stored = collect(common + QStringList{"--from-db", link("610000000041")});
    QCOMPARE(stored.status, 0);
    if (format == u"json") {
        // What only a fetch can tell differs; every rating's text is the same.
        const auto rows = [](const Outcome& o) {
            return QJsonDocument::fromJson(o.out.toUtf8()).object()["rows"].toArray();
        };
        QCOMPARE(rows(stored), rows(run));
        // The lone surrogate is not written as a JSON escape.
        QVERIFY(!run.out.contains(u"\\ud83d"));
        return;
    }
    QCOMPARE(stored.out, run.out);
}

void TestCollectCli::fromLibraryRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("item not held")
        << QStringList{"--from-db", "http://HOST/item.htm?id=1"} << 3 << "评价库中没有该商品!";
    QTest::newRow("item of no rating")
        << QStringList{"--from-db", "http://HOST/item.htm?id=520000000004"} << 3
        << "评价库中没有该商品!";
    QTest::newRow("other site") << QStringList{"--from-db", "http://www.example.com/item.htm?id=1"}
                                << 2 << "地址输入错误!";
    QTest::newRow("no item id") << QStringList{"--from-db", "http://HOST/item.htm?spm=1"} << 2
                                << "商品链接中没有商品ID!";
    QTest::newRow("without a library")
        << QStringList{"--from-db", "--no-db", "http://HOST/item.htm?id=1"} << 2 << "";
    // The flags left are refused with status 2 before anything is opened or fetched.
    QTest::newRow("with pages") << QStringList{"--from-db", "--pages", "1-",
                                               "http://HOST/item.htm?id=1"}
                                << 2 << "";
    // A cookies file that cannot be read refuses the run even though reading from the library
    // fetches nothing.
    QTest::newRow("a session file without a session")
        << QStringList{"--from-db", "--cookies", "/nonexistent/cookies.txt",
                       "http://HOST/item.htm?id=1"}
        << 2 << "no login session in /nonexistent/cookies.txt";
}

void TestCollectCli::fromLibraryRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    // The item without ratings was looked at once: the library knows it, with nothing.
    QCOMPARE(collect({"--db", path, link("520000000004")}).status, 3);
    arguments.replaceInStrings("HOST", host);
    market.requests.clear();
    const Outcome run = collect(QStringList{"--db", path} + arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QString());
    // None of these runs fetches anything.
    QVERIFY(market.requests.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(run.err.trimmed(), message);
}

void TestCollectCli::fromLibraryLeavesTheFileAsItIs_data() {
    QTest::addColumn<QString>("file"); // in the test's folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // FILE: the file's name as the user gave it
    QTest::newRow("in a folder that is not there") << "no-folder/ratings.sqlite"
                                                   << "missing" << 4 << "评价库文件不存在:FILE";
    QTest::newRow("an export, not a library") << "export.csv"
                                              << "csv" << 4 << "评价库文件已损坏或不是评价库:FILE";
    QTest::newRow("an empty file") << "ratings.sqlite"
                                   << "empty" << 4 << "评价库文件已损坏或不是评价库:FILE";
    QTest::newRow("of a newer program") << "ratings.sqlite"
                                        << "newer" << 4 << "评价库版本较新,请升级本程序";
    QTest::newRow("held by another program") << "ratings.sqlite"
                                             << "locked" << 4 << "评价库被其他程序占用,请稍后再试!";
    // An older library, from which two columns have been removed, is still read, with status 0.
    QTest::newRow("of version 1") << "ratings.sqlite"
                                  << "version 1" << 0 << "";
    QTest::newRow("another program's database")
        << "ratings.sqlite"
        << "foreign" << 4 << "评价库文件已损坏或不是评价库:FILE";
}

void TestCollectCli::fromLibraryLeavesTheFileAsItIs() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const QString item = link("540000000007");
    // Runs statements on the file through a connection of the given name; the locker connection
    // stays registered so that its exclusive lock lasts while the collector runs.
    const auto onFile = [&path](const QString& name, const QStringList& statements) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            for (const QString& statement : statements)
                QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        // The locker keeps its lock while the collector runs.
        if (name != u"locker")
            QSqlDatabase::removeDatabase(name);
    };
    // Opening for writing alone leaves an empty file.
    if (kind == u"csv" || kind == u"empty") {
        QFile export_(path);
        QVERIFY(export_.open(QIODevice::WriteOnly));
        if (kind == u"csv")
            export_.write("\xEF\xBB\xBF序号,评价,用户评论\r\n1,好评,不错\r\n");
    } else if (kind == u"newer") {
        onFile("newer", {"CREATE TABLE later (x)", "PRAGMA user_version = 4"});
    } else if (kind == u"foreign") {
        onFile("foreign", {"CREATE TABLE notes (x)", "PRAGMA user_version = 1"});
    } else if (kind != u"missing") {
        // The other kinds start from a real library made by collecting one page.
        QCOMPARE(collect({"--db", path, item}).status, 0);
        if (kind == u"version 1")
            onFile("older", {"ALTER TABLE ratings DROP COLUMN anonymous",
                             "ALTER TABLE ratings DROP COLUMN updated", "PRAGMA user_version = 1"});
    }
    // The file as it is before the collector runs; "(none)" when there is no file.
    const QByteArray before = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }();
    // Taken after the file was read: closing a file drops the process's locks on it.
    if (kind == u"locked")
        // Held so that no other program reads it either.
        onFile("locker", {"PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE",
                          "SELECT count(*) FROM ratings"});
    // Closes and removes the locker connection whichever way the test ends.
    const auto release = qScopeGuard([] {
        if (QSqlDatabase::contains("locker")) {
            QSqlDatabase::database("locker", false).close();
            QSqlDatabase::removeDatabase("locker");
        }
    });

    market.requests.clear();
    const Outcome run = collect({"--db", path, "--from-db", "--format", "json", item});
    QCOMPARE(run.status, status);
    QVERIFY(market.requests.isEmpty());
    // FILE stands for the path in the form the user gave it, with native separators.
    QCOMPARE(run.err.trimmed(), message.replace("FILE", QDir::toNativeSeparators(path)));
    if (status == 0)
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8())["buyer_names"].toArray().size(), 20);
    else
        QCOMPARE(run.out, QString());

    // Nothing made, renamed or written: beside the file at most SQLite's own journal files.
    const QFileInfo info(path);
    if (kind == u"missing") {
        // Even the missing folder is not created.
        QVERIFY(!QFileInfo::exists(info.absolutePath()));
        return;
    }
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The library's bytes are unchanged.
    QVERIFY(after.readAll() == before);
    const QStringList beside =
        QDir(info.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : beside)
        QVERIFY2(QStringList({info.fileName(), info.fileName() + "-wal", info.fileName() + "-shm"})
                     .contains(name),
                 qPrintable(name));
}

void TestCollectCli::newOnly_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("heldRatings");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("newRatings");
    QTest::addColumn<bool>("reached");
    // Nothing held: every page is new, so the run reads all three and reaches the last page.
    QTest::newRow("nothing held") << "" << 0 << "1-3" << 60 << true;
    QTest::newRow("every page held") << "1-" << 60 << "1-1" << 0 << false;
    // Page 1 adds 20 and page 2 is all held, so the run stops after reading pages 1 to 2.
    QTest::newRow("pages from 2 on held") << "2-" << 40 << "1-2" << 20 << false;
    QTest::newRow("page 1 held") << "1-1" << 20 << "1-1" << 0 << false;
}

void TestCollectCli::newOnly() {
    QFETCH(QString, held);
    QFETCH(int, heldRatings);
    QFETCH(QString, added);
    QFETCH(int, newRatings);
    QFETCH(bool, reached);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    const QStringList options = {"--db", path, "--delay", "0", "--format", "json"};
    if (!held.isEmpty()) {
        const Outcome first = collect(options + QStringList{"--pages", held, link("540000000007")});
        QCOMPARE(first.status, 0);
        QCOMPARE(QJsonDocument::fromJson(first.out.toUtf8())["new_ratings"].toInt(-1), heldRatings);
    }
    market.requests.clear();
    const Outcome run =
        collect(options + QStringList{"--new-only", "--pages", "1-", link("540000000007")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["pages"].toString(), added);
    QCOMPARE(json["new_ratings"].toInt(-1), newRatings);
    // Whole only when it really read the item's last page.
    QCOMPARE(json["last_page_reached"].toBool(), reached);
    QCOMPARE(json["advice"].isNull(), !reached);
    QVERIFY(json["stopped_at"].isNull());
    // The item page, then each rating page read.
    QCOMPARE(market.requests.size(), 1 + added.section(u'-', 1).toInt());
    // The library holds the earlier ratings plus the new ones.
    QCOMPARE(storedRatings(path, "540000000007"), heldRatings + newRatings);
}

void TestCollectCli::newOnlyRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    // --new-only needs a range of pages, a library, and a fetch; each row lacks one and is refused
    // with status 2 before any request.
    QTest::newRow("one page") << QStringList{"--new-only"};
    QTest::newRow("no library") << QStringList{"--new-only", "--pages", "1-", "--no-db"};
    QTest::newRow("from the library") << QStringList{"--new-only", "--pages", "1-", "--from-db"};
}

void TestCollectCli::newOnlyRefused() {
    QFETCH(QStringList, arguments);
    market.requests.clear();
    const Outcome run = collect(arguments << link("540000000007"));
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY(market.requests.isEmpty());
}

#ifdef Q_OS_UNIX
// Each signal a user or the system may send to end the collector.
void TestCollectCli::interruptWritesWhatWasCollected_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("shut-down") << SIGTERM;
    QTest::newRow("terminal closed") << SIGHUP;
}

void TestCollectCli::interruptWritesWhatWasCollected() {
    QFETCH(int, signal);
    QProcess process;
    process.setProcessEnvironment(environment());
    market.requests.clear();
    process.start(QStringLiteral(VANTOR_COLLECT_PATH),
                  {"--pages", "1-", "--delay", "0", "--format", "json", link("610000000022")});
    QVERIFY(process.waitForStarted());
    // Page 2 is held back: the collector waits for it when the user presses Ctrl+C.
    QTRY_VERIFY(std::any_of(
        market.requests.cbegin(), market.requests.cend(),
        [](const SampleMarket::Request& r) { return r.target.contains(u"currentPage=2&"); }));
    QVERIFY(::kill(pid_t(process.processId()), signal) == 0);
    QTRY_VERIFY(process.state() == QProcess::NotRunning);
    // The held answer is released only after the collector has exited, so it cannot reach the run.
    market.releaseHeld();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The collector exits normally with 128 plus the signal number, as shells report a signal.
    QCOMPARE(process.exitCode(), 128 + signal);
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(json["pages"].toString(), "1-1");
    // stopped_at 2 and the --pages 2- hint tell how to resume from the page that never came.
    QCOMPARE(json["stopped_at"].toInt(), 2);
    QCOMPARE(json["buyer_names"].toArray().size(), 20);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"--pages 2-"));
}
#endif

QProcessEnvironment TestCollectCli::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOR_TAOBAO_HOST"), host);
    // The Tmall host name reaches the same local server through localhost.
    env.insert(QStringLiteral("VANTOR_TMALL_HOST"), QStringLiteral("localhost") + host.mid(9));
    env.insert(QStringLiteral("VANTOR_RATE_HOST"), host);
    env.insert(QStringLiteral("VANTOR_API_HOST"), host);
    // A configuration folder of the test's own, where a session may be kept in a file.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    // Makes the collector keep its session in a file of the configuration folder.
    env.insert(QStringLiteral("VANTOR_SESSION_STORE"), QStringLiteral("file"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    // Turns on every logging category of the collector while logging is set.
    if (logging)
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantor.*=true"));
    return env;
}

#ifdef Q_OS_UNIX
void TestCollectCli::killedRunLeavesTheLibrarySound() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    QProcess process;
    process.setProcessEnvironment(environment());
    market.requests.clear();
    process.start(QStringLiteral(VANTOR_COLLECT_PATH),
                  {"--db", path, "--pages", "1-", "--delay", "0", link("610000000022")});
    QVERIFY(process.waitForStarted());
    // Page 2 is held back, and page 1 is in the library: the collector is killed mid-run.
    QTRY_VERIFY(std::any_of(
        market.requests.cbegin(), market.requests.cend(),
        [](const SampleMarket::Request& r) { return r.target.contains(u"currentPage=2&"); }));
    // The library is polled until page 1 is committed there.
    QTRY_COMPARE(storedRatings(path, "610000000022"), 20);
    // SIGKILL cannot be caught, so the collector has no chance to tidy up.
    QVERIFY(::kill(pid_t(process.processId()), SIGKILL) == 0);
    QVERIFY(process.waitForFinished());
    market.releaseHeld();
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "killed");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery check(db);
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        // The file a killed writer leaves must still pass SQLite's integrity check.
        QCOMPARE(check.value(0).toString(), "ok");
    }
    QSqlDatabase::removeDatabase("killed");
    // Page 1's 20 ratings stay in the library.
    QCOMPARE(storedRatings(path, "610000000022"), 20);
}

void TestCollectCli::lateLibraryFailureToldOnce_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("names");
    QTest::addColumn<bool>("signalIgnored"); // the caller ignores SIGXFSZ for the collector
    // The write fails after the run's end was reached.
    QTest::newRow("one page") << QStringList{} << 20 << true;
    // Over pages, all 60 ratings are still written out after the library failed.
    QTest::newRow("over pages") << QStringList{"--pages", "1-", "--delay", "0"} << 60 << true;
    QTest::newRow("over pages, file-size signal not ignored")
        << QStringList{"--pages", "1-", "--delay", "0"} << 60 << false;
}

void TestCollectCli::lateLibraryFailureToldOnce() {
    QFETCH(QStringList, options);
    QFETCH(int, names);
    QFETCH(bool, signalIgnored);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    QCOMPARE(collect({"--db", path, link("540000000007")}).status, 0);
    QCOMPARE(storedRatings(path, "540000000007"), 20);
    // 96 × 1024 = 98,304 bytes: room for the library with one page, but not for the 120,000-byte
    // comment.
    constexpr rlim_t kLimit = 96 * 1024;
    QVERIFY(QFileInfo(path).size() < qint64(kLimit));

    // No file of the collector may grow past 96 KiB: the library opens, and then a page with a
    // comment of 120 KB does not fit.
    const Outcome run = collect(QStringList{"--db", path, "--format", "json"} + options +
                                    QStringList{link("610000000031")},
                                [signalIgnored] {
                                    // Runs in the child before the collector starts: it sets
                                    // SIGXFSZ and caps every file the collector writes; both rows
                                    // expect the same outcome.
                                    std::signal(SIGXFSZ, signalIgnored ? SIG_IGN : SIG_DFL);
                                    const rlimit small{kLimit, kLimit};
                                    setrlimit(RLIMIT_FSIZE, &small);
                                });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.count(u"评价库无法写入,本次采集不保存到评价库\n"), 1);
    // The run went on; the library added none of it, its first page being too large.
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["buyer_names"].toArray().size(), names);
    QVERIFY(json.contains(u"new_ratings") && json["new_ratings"].isNull());
    // Nothing already stored was lost.
    QCOMPARE(storedRatings(path, "540000000007"), 20);
    // Either the item is not in the library or it has no ratings there.
    QVERIFY(storedRatings(path, "610000000031") <= 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "late");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery check(db);
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        // The failed write leaves the file sound.
        QCOMPARE(check.value(0).toString(), "ok");
    }
    QSqlDatabase::removeDatabase("late");
}

void TestCollectCli::libraryLockedMidRunToldOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    QProcess process;
    process.setProcessEnvironment(environment());
    market.requests.clear();
    process.start(
        QStringLiteral(VANTOR_COLLECT_PATH),
        {"--db", path, "--pages", "1-", "--delay", "0", "--format", "json", link("610000000022")});
    QVERIFY(process.waitForStarted());
    // Page 2 is held back, and page 1 is in the library: another program takes the library.
    QTRY_VERIFY(std::any_of(
        market.requests.cbegin(), market.requests.cend(),
        [](const SampleMarket::Request& r) { return r.target.contains(u"currentPage=2&"); }));
    // The lock is taken only after page 1 is stored.
    QTRY_COMPARE(storedRatings(path, "610000000022"), 20);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery lock(db);
        // Writers in the collector must now wait.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // The collector reads the last pages at once and waits its 5 s for the lock after.
        const auto ended = [&] {
            market.releaseHeld();
            // Releases the held pages at each poll so the run can go on while the lock lasts.
            return process.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
        // The lock is given up only after the collector has ended.
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase("locker");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The collector tells of the lock once, though pages 2 and 3 both failed to be saved.
    QCOMPARE(err.count(u"评价库正被其他程序使用,本次采集不保存到评价库\n"), 1);
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    // All 60 ratings are still written to standard output.
    QCOMPARE(json["buyer_names"].toArray().size(), 60);
    QCOMPARE(storedRatings(path, "610000000022"), 20);
    // Only page 1 was saved.
    QCOMPARE(json["new_ratings"].toInt(-1), 20);
}

void TestCollectCli::sessionFileTooLarge_data() {
    QTest::addColumn<bool>("given");     // with --cookies, else the window's stored session
    QTest::addColumn<QString>("target"); // what the file links to; empty: a file of its own
    QTest::newRow("given, just over 1 MiB") << true << "";
    QTest::newRow("given, /dev/zero") << true << "/dev/zero";
    QTest::newRow("stored, a link to /dev/zero") << false << "/dev/zero";
}

void TestCollectCli::sessionFileTooLarge() {
    QFETCH(bool, given);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString path = given ? dir.filePath(QStringLiteral("cookie.txt"))
                               : configHome.filePath(QStringLiteral("Mavro/Vantor/session"));
    storeSession(!given);
    // Removes the stored session whichever way the test ends.
    const auto cleanup = qScopeGuard([this] { storeSession(false); });
    QFile::remove(path);
    if (target.isEmpty()) {
        // A header that reads as a session, one byte past the limit.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "t=" plus 1024 × 1024 − 1 bytes gives 1,048,577 bytes, one byte past 1 MiB.
        const QByteArray header = "t=" + QByteArray(1024 * 1024 - 1, 'a');
        QCOMPARE(header.size(), 1024 * 1024 + 1);
        file.write(header);
    } else {
        // /dev/zero has no end, so the limit must stop the read.
        QVERIFY(QFile::link(target, path));
    }
    market.requests.clear();
    const Outcome run = collect((given ? QStringList{"--cookies", path} : QStringList{}) +
                                QStringList{link("520000000001")});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err.trimmed(), "登录信息文件过大(超过1MB),无法使用:" + path);
    QCOMPARE(run.out, QString());
    // A refused session file ends the run before any request.
    QVERIFY(market.requests.isEmpty());
}

void TestCollectCli::sessionFileReadableByOthers_data() {
    QTest::addColumn<bool>("given"); // with --cookies, else the window's stored session
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("modeAfter");
    QTest::newRow("given: told, left as it is")
        << true << "登录信息文件可被其他用户读取,建议改为仅本用户可读:" << 0644;
    // The stored session file is reported and made the user's alone, 0600.
    QTest::newRow("stored: made the user's alone")
        << false << "登录信息文件曾可被其他用户读取,已改为仅本用户可读:" << 0600;
}

void TestCollectCli::sessionFileReadableByOthers() {
    QFETCH(bool, given);
    QFETCH(QString, message);
    QFETCH(int, modeAfter);
    QTemporaryDir dir;
    storeSession(!given);
    const auto cleanup = qScopeGuard([this] { storeSession(false); });
    const QString path =
        given ? cookieFile(dir) : configHome.filePath(QStringLiteral("Mavro/Vantor/session"));
    const auto mode = [&path] {
        // Gives the permission bits of the file, or -1 when stat fails.
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & 0777)
                   : -1;
    };
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    market.requests.clear();
    const Outcome run = collect((given ? QStringList{"--cookies", path} : QStringList{}) +
                                QStringList{link("520000000001")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.trimmed(), message + path);
    QCOMPARE(mode(), modeAfter);
    // The session was used all the same.
    QCOMPARE(market.requests.size(), 2);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("Cookie"), kSecret);
}
#endif

void TestCollectCli::twoCollectorsCountEachRatingOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    const auto asked = [this](int page) {
        const QString query = QStringLiteral("currentPage=%1&").arg(page);
        // Counts the requests for rating page N, whichever collector made them.
        return std::count_if(
            market.requests.cbegin(), market.requests.cend(),
            [&query](const SampleMarket::Request& r) { return r.target.contains(query); });
    };
    market.requests.clear();
    QProcess first, second;
    for (QProcess* process : {&first, &second}) {
        process->setProcessEnvironment(environment());
        process->start(QStringLiteral(VANTOR_COLLECT_PATH),
                       {"--db", path, "--pages", "2-3", "--delay", "0", "--format", "json",
                        link("610000000022")});
        QVERIFY(process->waitForStarted());
    }
    // Pages from 2 on are held back: both collectors wait for page 2.
    QTRY_COMPARE(asked(2), 2);
    {
        // Both read page 2 while another program holds the library, and save it after.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery lock(db);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        market.releaseHeld();
        // Both read page 3 while the lock is held, so each has two pages to save when it is freed.
        QTRY_COMPARE(asked(3), 2);
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase("locker");
    // Keeps releasing held pages until both collectors have exited.
    const auto ended = [&] {
        market.releaseHeld();
        return first.state() == QProcess::NotRunning && second.state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
    int added = 0;
    for (QProcess* process : {&first, &second}) {
        QCOMPARE(process->exitCode(), 0);
        const QJsonObject json = QJsonDocument::fromJson(process->readAllStandardOutput()).object();
        // Each collector writes all 40 ratings of pages 2 and 3.
        QCOMPARE(json["buyer_names"].toArray().size(), 40);
        added += json["new_ratings"].toInt(-100);
    }
    // Each rating added once, by one of them.
    QCOMPARE(storedRatings(path, "610000000022"), 40);
    // The new_ratings counts of the two runs add up to the 40 stored, so no rating counted as new
    // in both.
    QCOMPARE(added, 40);
}

TestCollectCli::Outcome TestCollectCli::collect(const QStringList& arguments,
                                                const std::function<void()>& inChild) {
    QProcess process;
    process.setProcessEnvironment(environment());
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(VANTOR_COLLECT_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    // QTRY_VERIFY returns from the function it is in when it fails; the void lambda keeps that
    // return out of collect(). Polling also runs the event loop, so the marketplace keeps
    // answering.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000); }();
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCollectCli::jsonForOneRun() {
    const Outcome run =
        collect({"--format", "json", "--page", "2", link("520000000001") + "&spm=x"});
    QCOMPARE(run.status, 0);
    // Output begins with item_id and then seller_id, in that order.
    QVERIFY(run.out.startsWith(u"{\"item_id\":\"520000000001\",\"seller_id\":\"2200000001\","));
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json["title"].toString(), "纯棉短袖T恤男夏季宽松圆领半袖体恤");
    QCOMPARE(json["page"].toString(), "2");
    const QString address = "http://" + host +
                            "/detail_rate.htm?userNumId=2200000001&auctionNumId=520000000001&"
                            "showContent=1&currentPage=2&ismore=0&siteID=7&order=1";
    QCOMPARE(json["rating_address"].toString(), address);
    QCOMPARE(market.requests.last().target, address.mid(7 + host.size()));

    const QJsonArray rows = json["rows"].toArray();
    const QJsonArray names = json["buyer_names"].toArray();
    QCOMPARE(json["users"].toInt(), rows.size());
    QCOMPARE(names.size(), 20);
    QCOMPARE(json["good"].toInt() + json["neutral"].toInt() + json["bad"].toInt(), 20);
    QVERIFY(!rows.isEmpty() && rows.size() <= 20);
    QCOMPARE(rows.first().toObject().keys(), QStringList({"comment", "credit", "date", "follow_up",
                                                          "id", "nick", "no", "rating", "sku"}));
    QCOMPARE(rows.first()["no"].toString(), "1");
    // Row "1" holds the page's last record, the last name harvested.
    QCOMPARE(rows.first()["nick"], names.last());
    for (const QJsonValue& row : rows)
        QVERIFY(!row["nick"].toString().contains(u'*'));
}

void TestCollectCli::tsvRows_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("all");
    // Without options the output is TSV, and anonymous buyers are dropped.
    QTest::newRow("anonymous dropped") << QStringList{} << false;
    QTest::newRow("anonymous kept") << QStringList{"--keep-anonymous", "--format", "tsv"} << true;
}

void TestCollectCli::tsvRows() {
    QFETCH(QStringList, options);
    QFETCH(bool, all);
    const Outcome run = collect(options << link("520000000001"));
    QCOMPARE(run.status, 0);
    QStringList lines = run.out.split(u'\n');
    // The output ends with a newline, so the last piece of the split is empty.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst(),
             "number\trating\tcomment\tnickname\tcredit\tdate\tsku\tfollow_up\tid");
    QCOMPARE(lines.first().section(u'\t', 0, 0), "1");
    for (const QString& line : lines)
        QCOMPARE(line.count(u'\t'), 8);
    const bool anyAnonymous = run.out.contains(u'*');
    QCOMPARE(anyAnonymous, all);
    // Kept, the 20 ratings of the page are all rows; dropped, fewer remain.
    QVERIFY(all ? lines.size() == 20 : lines.size() < 20);
}

void TestCollectCli::exitStatuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");

    QTest::newRow("other site") << QStringList{"http://www.example.com/item.htm?id=1"} << 2
                                << "地址输入错误!"
                                << "";
    // A share text with a short link is refused with a request for the full link.
    QTest::newRow("short link") << QStringList{"【淘宝】https://m.tb.cn/h.5AB?tk=x 「商品」"} << 2
                                << "请粘贴商品页面的完整链接!"
                                << "";
    QTest::newRow("no item id") << QStringList{"http://HOST/item.htm?spm=1"} << 2
                                << "商品链接中没有商品ID!"
                                << "";
    QTest::newRow("page not a number")
        << QStringList{"--page", "x", "http://HOST/item.htm?id=520000000001"} << 2
        << "输入错误!请输入数字!"
        << "page \"x\" refused: a page is a whole number from 1 to 99999";
    QTest::newRow("range past the last page")
        << QStringList{"--pages", "3-100000", "http://HOST/item.htm?id=520000000001"} << 2
        << "输入错误!请输入数字!"
        << "page \"100000\" refused: a page is a whole number from 1 to 99999";
    QTest::newRow("no ratings") << QStringList{"http://HOST/item.htm?id=520000000004"} << 3
                                << "没有找到购买信息!"
                                << "";
    QTest::newRow("item page cut off")
        << QStringList{"http://HOST/item.htm?id=610000000002"} << 4 << "商品页面读取失败!"
        << "connection closed before the answer was complete";
    QTest::newRow("refusal") << QStringList{"http://HOST/item.htm?id=610000000006"} << 4
                             << "淘宝拒绝了访问,请稍后再试!"
                             << "the marketplace refused access";
    // Comments that quote a refusal page are not taken for a refusal.
    QTest::newRow("comments that quote a refusal page")
        << QStringList{"http://HOST/item.htm?id=570000000015"} << 0 << ""
        << "";
    // These two rows both ask for page 9; the item decides whether the run ends with status 0 or
    // 3.
    QTest::newRow("page without records")
        << QStringList{"--page", "9", "http://HOST/item.htm?id=520000000001"} << 0 << ""
        << "";
    QTest::newRow("an empty list on the one page asked for")
        << QStringList{"--page", "9", "http://HOST/item.htm?id=540000000007"} << 3
        << "没有找到购买信息!"
        << "";
}

void TestCollectCli::exitStatuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    arguments.replaceInStrings("HOST", host);
    const Outcome run = collect(arguments);
    QCOMPARE(run.status, status);
    // The message as the window shows it, then why the run stopped.
    const QString err = run.err.trimmed();
    if (reason.isEmpty())
        QCOMPARE(err, message);
    else
        QVERIFY2(err.startsWith(message + u' ' + reason), qPrintable(err));
    if (status != 0)
        QCOMPARE(run.out, QString());
}

QString TestCollectCli::cookieFile(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("cookie.txt")));
    // Gives an empty path when the file cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The file holds a Cookie header line rather than cookie entries.
    file.write("Cookie: " + kSecret + "\n");
    return file.fileName();
}

QList<SampleMarket::Request> TestCollectCli::apiRequests() const {
    // Qt may send a request again on a kept connection that turns out closed: each address
    // counts once, as every request of the API is signed anew.
    QList<SampleMarket::Request> out;
    QSet<QString> seen;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target.startsWith(u"/h5/mtop.taobao.rate.detaillist.get/6.0/") &&
            !seen.contains(r.target)) {
            seen.insert(r.target);
            out << r;
        }
    }
    return out;
}

void TestCollectCli::storeSession(bool stored) {
    const QString file = configHome.filePath(QStringLiteral("Mavro/Vantor/session"));
    const QString settings = configHome.filePath(QStringLiteral("Mavro/Vantor.conf"));
    // Both files are removed first, so passing false forgets the session.
    QFile::remove(file);
    QFile::remove(settings);
    if (!stored)
        return;
    QDir(configHome.path()).mkpath(QStringLiteral("Mavro/Vantor"));
    QFile session(file);
    QVERIFY(session.open(QIODevice::WriteOnly));
    session.write(kSecret);
    QFile conf(settings);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The same settings as in storedSessionUsed.
    conf.write("[session]\nplace=2\n");
}

void TestCollectCli::ratingApiWholeItem() {
    QTemporaryDir dir;
    market.requests.clear();
    logging = true;
    const Outcome run = collect({"--cookies", cookieFile(dir), "--source", "api", "--pages", "1-",
                                 "--delay", "0", "--format", "json", link("590000000020")});
    logging = false;
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["title"].toString(), "三十页评价 评价接口");
    QCOMPARE(json["pages"].toString(), "1-30");
    QVERIFY(json["last_page_reached"].toBool());
    QCOMPARE(json["buyer_names"].toArray().size(), 600);
    QCOMPARE(json["good"].toInt() + json["neutral"].toInt() + json["bad"].toInt(), 600);
    QVERIFY(json["advice"].toString().startsWith(u"购买建议:好评率"));
    QVERIFY(
        json["rating_address"].toString().contains(u"/h5/mtop.taobao.rate.detaillist.get/6.0/"));
    // The handshake once, then the 30 pages, every one with the session and the token.
    const QList<SampleMarket::Request> asked = apiRequests();
    // One handshake plus 30 pages gives 31 requests.
    QCOMPARE(asked.size(), 31);
    QCOMPARE(asked.first().header("Cookie"), kSecret);
    const QByteArray refreshed = asked.last().header("Cookie");
    QVERIFY(refreshed.startsWith(QByteArray(kSecret + "; _m_h5_tk=")));
    // Neither the session nor the token it was given is written or logged.
    QVERIFY(run.err.contains(u"vantor.net"));
    // Each cookie value of the refreshed header, token included, must appear in neither the output
    // nor the logs.
    for (const QByteArray& pair : refreshed.split(';')) {
        const QString value = QString::fromUtf8(pair.mid(pair.indexOf('=') + 1));
        QVERIFY2(!run.out.contains(value) && !run.err.contains(value), qPrintable(value));
    }
    // A session given in a file stays as the file has it.
    QFile given(cookieFile(dir));
    QVERIFY(given.open(QIODevice::ReadOnly));
    // The refreshed token is not written back into the file the user gave.
    QVERIFY(!given.readAll().contains("_m_h5_tk"));
}

void TestCollectCli::ratingApiEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no session") << QStringList{"--no-cookies", link("590000000020")} << 2
                                << "请先在登录信息中填写淘宝登录信息!";
    QTest::newRow("session expired")
        << QStringList{link("590000000021")} << 4 << "登录信息已失效,请重新登录!";
    QTest::newRow("refused") << QStringList{link("590000000022"), "--page", "3"} << 4
                             << "淘宝拒绝了访问,请稍后再试!";
    QTest::newRow("token fails twice")
        << QStringList{link("590000000023")} << 4 << "评价接口令牌无法获取,请重新登录!";
    QTest::newRow("refused over pages, resumable")
        << QStringList{link("590000000022"), "--pages", "1-", "--delay", "0"} << 4 << "--pages 3-";
    QTest::newRow("an empty list on the one page asked for")
        << QStringList{link("590000000020"), "--page", "31"} << 3 << "没有找到购买信息!";
    QTest::newRow("an unknown source")
        << QStringList{"--source", "web", link("590000000020")} << 2 << "--source";
}

void TestCollectCli::ratingApiEnds() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QStringList all = arguments;
    if (!all.contains(u"--source"))
        all = QStringList{"--source", "api"} + all;
    if (!all.contains(u"--no-cookies"))
        all = QStringList{"--cookies", cookieFile(dir)} + all;
    market.requests.clear();
    const Outcome run = collect(all);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!run.err.contains(u"s3cr3t") && !run.out.contains(u"s3cr3t"));
    if (status == 2)
        QVERIFY(market.requests.isEmpty());
}

void TestCollectCli::ratingApiTokenKeptWithStoredSession() {
    storeSession(true);
    const auto cleanup = qScopeGuard([this] { storeSession(false); });
    market.requests.clear();
    QCOMPARE(collect({"--source", "api", link("590000000020")}).status, 0);
    // One handshake and one page make two requests.
    QCOMPARE(apiRequests().size(), 2);
    // The window's session now holds the token, so the next run needs no handshake.
    QFile stored(configHome.filePath(QStringLiteral("Mavro/Vantor/session")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray kept = stored.readAll();
    // The stored session gains the token after the stored cookies.
    QVERIFY(kept.startsWith(QByteArray(kSecret + "; _m_h5_tk=")));
    // The updated file stays unreadable to the group and to others.
    QCOMPARE(stored.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    market.requests.clear();
    QCOMPARE(collect({"--source", "api", "--page", "2", link("590000000020")}).status, 0);
    // With the token kept, page 2 needs only one request, sent with the kept session.
    QCOMPARE(apiRequests().size(), 1);
    QCOMPARE(apiRequests().first().header("Cookie"), kept);
}

void TestCollectCli::ratingApiAppKey() {
    QTemporaryDir dir;
    // The key the marketplace takes is the published one: another is refused.
    market.requests.clear();
    Outcome run = collect({"--cookies", cookieFile(dir), "--source", "api", "--app-key", "999",
                           link("590000000020")});
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(u"FAIL_SYS_ILLEGAL_ACCESS"), qPrintable(run.err));
    // The marketplace is sent the key given, and that key is refused.
    QCOMPARE(QUrlQuery(QUrl(u"http://h" + apiRequests().first().target))
                 .queryItemValue(QStringLiteral("appKey")),
             "999");
    // The window's setting is read when the option is not given.
    QDir(configHome.path()).mkpath(QStringLiteral("Mavro"));
    QFile conf(configHome.filePath(QStringLiteral("Mavro/Vantor.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[ratingApi]\nappKey=555\n");
    conf.close();
    // Removes the settings file whichever way the test ends.
    const auto cleanup = qScopeGuard([&conf] { conf.remove(); });
    market.requests.clear();
    run = collect({"--cookies", cookieFile(dir), "--source", "api", link("590000000020")});
    QCOMPARE(run.status, 4);
    QCOMPARE(QUrlQuery(QUrl(u"http://h" + apiRequests().first().target))
                 .queryItemValue(QStringLiteral("appKey")),
             "555");
    market.requests.clear();
    run = collect({"--cookies", cookieFile(dir), "--source", "api", "--app-key", "12574478",
                   link("590000000020")});
    // The key the marketplace takes lets the run finish.
    QCOMPARE(run.status, 0);
}

void TestCollectCli::ratingApiRunsInTheLibrary() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratings.sqlite"));
    const QStringList api = {"--cookies", cookieFile(dir), "--source", "api",      "--db",
                             path,        "--delay",       "0",        "--format", "json"};
    const QString item = link("590000000020");
    // Pages 1 to 2 are kept; the same pages again add nothing, as ids tell them apart.
    Outcome run = collect(api + QStringList{"--pages", "1-2", item});
    QCOMPARE(run.status, 0);
    // Pages 1 and 2 add 2 × 20 = 40 ratings.
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8())["new_ratings"].toInt(-1), 40);
    QCOMPARE(storedRatings(path, "590000000020"), 40);
    run = collect(api + QStringList{"--pages", "1-2", item});
    QCOMPARE(run.status, 0);
    // Ratings are told apart by id, so the same pages again add 0.
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8())["new_ratings"].toInt(-1), 0);
    QCOMPARE(storedRatings(path, "590000000020"), 40);

    // Only what the library lacks: the first page, all of it held, ends the run.
    market.requests.clear();
    run = collect(api + QStringList{"--new-only", "--pages", "1-", item});
    QCOMPARE(run.status, 0);
    const QJsonObject newOnly = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // Page 1 is all held, so a --new-only run stops there.
    QCOMPARE(newOnly["pages"].toString(), "1-1");
    QCOMPARE(newOnly["new_ratings"].toInt(-1), 0);
    // Stopping early does not count as reaching the last page.
    QVERIFY(!newOnly["last_page_reached"].toBool());

    // The library lists them without fetching, and continues from the page after.
    market.requests.clear();
    const Outcome stored = collect({"--db", path, "--from-db", "--format", "json", item});
    QCOMPARE(stored.status, 0);
    QVERIFY(market.requests.isEmpty());
    QCOMPARE(QJsonDocument::fromJson(stored.out.toUtf8())["buyer_names"].toArray().size(), 40);
    run = collect(api + QStringList{"--pages", "3-3", item});
    QCOMPARE(run.status, 0);
    // Page 3 adds its 20: 40 + 20 = 60.
    QCOMPARE(storedRatings(path, "590000000020"), 60);
}

QTEST_GUILESS_MAIN(TestCollectCli)
#include "tst_collect_cli.moc"
