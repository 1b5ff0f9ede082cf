// What the collector writes from the library alone, for a small library of odd ratings, against
// the files kept beside the test: every byte stays as it was.
#include "library/Library.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The title holds a comma and double quotes, so the csv and tsv fixtures pin down how quoting is
// written.
const Item kItem{Market::Taobao, QStringLiteral("530000000001"), QStringLiteral("71"),
                 QStringLiteral("新款双肩包, \"大容量\" 通勤背包")};
const QString kLink = QStringLiteral("https://item.taobao.com/item.htm?id=530000000001");

// dateOf gets a fixed 1 December 2026 as its second argument, so nothing here reads today's date.
// Credit and variant start the same for every rating.
Rating rating(const QString& id, const QString& grade, const QString& comment, const QString& nick,
              const QString& dateText) {
    Rating r;
    r.id = id;
    r.grade = gradeOf(grade);
    r.comment = comment;
    r.nickname = nick;
    r.dateText = dateText;
    r.date = dateOf(dateText, QDate(2026, 12, 1));
    r.credit = QStringLiteral("3");
    r.variant = QStringLiteral("颜色分类:黑色&nbsp;尺码:XL");
    return r;
}

// Two runs over three pages: the second finds two new ratings on page 1, one rating seen again
// with another class and a follow-up, and pages read the first time.
QList<QList<QList<Rating>>> runs() {
    // Page 1 holds several date forms, a CR LF and a tab inside a comment, a comment starting with
    // "=", which spreadsheets read as a formula, and two identical ratings with empty ids.
    QList<Rating> page1 = {
        rating("101", "1", "质量很好,物超所值", "买家甲", "2026-11-10 20:13:05"),
        rating("102", "-1", "拉链坏了\r\n客服不理\t人", "t***9", "2026-11-09"),
        rating("103", "0", "=SUM(A1:A2) 一般", "买家乙", "2026.10.01"),
        rating("", "1", "评价方未及时做出评价,系统默认好评!", "x***y", "2026-10-01"),
        rating("", "1", "评价方未及时做出评价,系统默认好评!", "x***y", "2026-10-01"),
    };
    page1[1].followUp = QStringLiteral("用了一周<br/>又坏了&hellip;");
    page1[2].anonymous = false;
    page1[3].anonymous = true;
    QList<Rating> page2 = {
        rating("201", "", "没有分类的评价", "买家丙", ""),
        rating("202", "1", "-_- 还行吧 😀 \"真的\"", "买家丁", "2025年3月1日"),
        rating("203", "-1", "背带断了,做工差", "匿名买家", "2026-09-30 08:00:00"),
    };
    page2[2].anonymous = true;
    page2[1].credit = QString();
    page2[1].variant = QString();
    QList<Rating> page3 = {
        rating("301", "0", "颜色和图片不一样", "买家戊", "2026-08-15"),
        rating("302", "-1", "做工差,线头多,背带断了", "买家己", "11.20"),
    };
    page3[1].credit = QStringLiteral("5钻");
    QList<Rating> again = {
        rating("104", "1", "第二次买,还是好", "买家庚", "2026-11-30"),
        rating("105", "-1", "做工差 线头多", "买家辛", "2026-11-29"),
        page1[0],
        page1[1],
    };
    // The second run sees 102 again with its grade changed to good and a new follow-up, and 101
    // unchanged.
    again[3].grade = Grade::Good;
    again[3].followUp = QStringLiteral("商家换了新的");
    QList<Rating> again2 = page2;
    // Page numbers are set after the pages are built. savePage takes each page's number from its
    // first rating, so no page may be empty.
    for (qsizetype p = 0; p < 3; ++p) {
        for (Rating& r : p == 0 ? page1 : p == 1 ? page2 : page3)
            r.page = p + 1;
    }
    for (Rating& r : again)
        r.page = 1;
    for (Rating& r : again2)
        r.page = 2;
    return {{page1, page2, page3}, {again, again2}};
}

// Saves the runs through the library and waits until it is closed.
bool writeLibrary(const QString& path) {
    // open answers through the opened signal, so a local loop waits for it. If the library cannot
    // save, nothing is written and the function returns false.
    Library library(path);
    bool saving = false;
    {
        QEventLoop loop;
        QObject::connect(&library, &Library::opened, &loop, [&](const Library::Opening& opening) {
            saving = opening.saving;
            loop.quit();
        });
        library.open();
        loop.exec();
    }
    if (!saving)
        return false;
    bool stopped = false;
    // A savingStopped at any point during the runs makes the function return false once flushing
    // ends.
    QObject::connect(&library, &Library::savingStopped, [&] { stopped = true; });
    const QList<QList<QList<Rating>>> all = runs();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Library::RunId run =
            library.beginRun(kItem, QDateTime(QDate(2026, 12, 1), QTime(10, int(i))));
        for (const QList<Rating>& page : all[i])
            library.savePage(run, page.first().page, page);
        RunEnd end;
        end.singlePage = false;
        // The first run ends at the item's end with its last page reached. The second run is
        // stopped partway.
        end.kind = i == 0 ? RunEnd::Kind::ItemEnd : RunEnd::Kind::Stopped;
        end.lastPageReached = i == 0;
        library.endRun(run, end, QDateTime(QDate(2026, 12, 1), QTime(10, int(i), 30)));
    }
    QEventLoop loop;
    QObject::connect(&library, &Library::flushed, &loop, &QEventLoop::quit);
    // The function waits for flushed, so the file is complete before any collector process reads
    // it.
    library.flush();
    loop.exec();
    return !stopped;
}

QByteArray fixture(const QString& name) {
    // A missing fixture reads as empty bytes, so the comparison fails instead of the test
    // crashing.
    QFile file(QStringLiteral(VANTOR_FIXTURES "/stored_outputs/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStoredOutputs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rows_data();
    void rows();
    void analysis();
    void workbook();

private:
    // Runs the collector on the library; its exit status and standard output.
    QPair<int, QByteArray> collect(const QStringList& arguments);

    QTemporaryDir dir;
    QString path;
};

void TestStoredOutputs::initTestCase() {
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("ratings.sqlite"));
    QVERIFY(writeLibrary(path));
}

// Returns status -1 if the collector does not finish within 60 s, and -2 if it writes anything to
// standard error. The item link is always the last argument.
QPair<int, QByteArray> TestStoredOutputs::collect(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VANTOR_COLLECT_PATH),
                  QStringList{"--db", path, "--from-db"} + arguments + QStringList{kLink});
    if (!process.waitForFinished(60'000))
        return {-1, {}};
    if (!process.readAllStandardError().isEmpty())
        return {-2, {}};
    return {process.exitCode(), process.readAllStandardOutput()};
}

void TestStoredOutputs::rows_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::newRow("csv") << QStringList{"--format", "csv"} << "rows.csv";
    QTest::newRow("tsv") << QStringList{"--format", "tsv"} << "rows.tsv";
    QTest::newRow("tsv, anonymous kept")
        << QStringList{"--format", "tsv", "--keep-anonymous"} << "rows-anonymous.tsv";
    QTest::newRow("json") << QStringList{"--format", "json"} << "rows.json";
    QTest::newRow("json, anonymous kept")
        << QStringList{"--format", "json", "--keep-anonymous"} << "rows-anonymous.json";
}

void TestStoredOutputs::rows() {
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    const auto [status, out] = collect(options);
    QCOMPARE(status, 0);
    QCOMPARE(out, fixture(file));
}

void TestStoredOutputs::analysis() {
    const QString written = dir.filePath(QStringLiteral("analysis.json"));
    QCOMPARE(collect({"--format", "tsv", "--analysis", written}).first, 0);
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fixture(QStringLiteral("analysis.json")));
}

void TestStoredOutputs::workbook() {
    const QString written = dir.filePath(QStringLiteral("rows.xlsx"));
    QCOMPARE(collect({"--format", "xlsx", "--output", written}).first, 0);
    // Debian's Python, which has openpyxl.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    // A workbook is not compared byte for byte. The Python script reads it back as JSON, and the
    // two JSON documents are compared once parsed.
    QProcess process;
    process.start(python, {QStringLiteral(VANTOR_TESTS "/read_table.py"), "xlsx", written});
    QVERIFY(process.waitForFinished(60'000));
    QCOMPARE(process.exitCode(), 0);
    const QJsonDocument read = QJsonDocument::fromJson(process.readAllStandardOutput());
    QCOMPARE(read, QJsonDocument::fromJson(fixture(QStringLiteral("rows.xlsx.json"))));
}

QTEST_GUILESS_MAIN(TestStoredOutputs)
#include "tst_stored_outputs.moc"
