/*
 * Checks the rating-table exports from end to end: comment text cleanup, file and sheet naming,
 * the rating table's header and cells, the exact CSV bytes, and the workbook's typed cells, cut
 * cells and sheet settings. Each written file is read back by an external script through readBack.
 * Its JSON answer is compared with what the table held, adjusted for how each format stores a
 * value. The last tests cover writing. A failed write must leave the target and its folder as they
 * were. replaceFile writes a hidden temporary file beside the target and then puts it in place,
 * keeping the earlier permissions and following symbolic links.
 */
#include "results/CommentText.h"
#include "results/ReplaceFile.h"
#include "results/TableExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// The table exports, read back by Python's csv module and openpyxl.
class TestTableExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listText_data();
    void listText();
    void names();
    void sheetNames_data();
    void sheetNames();
    void tableColumns();
    void csvCells_data();
    void csvCells();
    void csvLargerThanBlocks();
    void readBack_data();
    void readBack();
    void typedCells_data();
    void typedCells();
    void longCells_data();
    void longCells();
    void failedWrites_data();
    void failedWrites();
    void replacedFileKeepsPermissionsAndLinks();
    void replacedFileWrittenOnce_data();
    void replacedFileWrittenOnce();

private:
    // Runs the reader script with the kind ("csv" or "xlsx") and the path, then parses its
    // standard output as one JSON object. A run that takes more than 60 seconds, or one that exits
    // with a non-zero code, logs the script's error output and yields an empty object.
    static QJsonObject readBack(const QString& kind, const QString& path);
};

// Escapes stored as text and HTML markup become shown text. In the first row the escaped control
// character and the escaped line break vanish, the ellipsis entity becomes the character and the
// br tag becomes a space. In the second row each real CR, LF or CRLF becomes one space.
void TestTableExport::listText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("escapes and entities") << "A\\u0001&hellip;<br/>B\\nC"
                                          << "A… BC";
    QTest::newRow("real line breaks") << "one\r\ntwo\nthree\rfour"
                                      << "one two three four";
    QTest::newRow("plain") << "质量很好"
                           << "质量很好";
}

void TestTableExport::listText() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(comments::listText(stored), shown);
}

void TestTableExport::names() {
    // Characters a file name cannot hold are dropped, and a fixed suffix goes before the
    // extension; when nothing of the title is left, as in the second call, the name is the suffix
    // alone.
    QCOMPARE(tableexport::suggestedFileName("a/b:c*d?\"e<f>g|h\\i", "csv"), "abcdefghi-评价.csv");
    QCOMPARE(tableexport::suggestedFileName("/:*", "xlsx"), "评价.xlsx");
}

// The rows follow Excel's sheet-name rules: brackets, colon, star, question mark and slashes are
// dropped, at most 31 UTF-16 units are kept, an apostrophe at either end is removed, and an empty
// result falls back to the default name. The cut never splits a surrogate pair: after 30
// characters an emoji would be cut in half at unit 31, so only the 30 remain. An apostrophe at
// unit 31 would end the name after the cut, so it is dropped too.
void TestTableExport::sheetNames_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("characters Excel refuses") << "[新款]:双肩包*?/\\"
                                              << "新款双肩包";
    QTest::newRow("long") << QString(40, u'包') << QString(31, u'包');
    QTest::newRow("nothing left") << "[]"
                                  << "评价";
    QTest::newRow("apostrophe first") << "'正品' 连衣裙"
                                      << "正品' 连衣裙";
    QTest::newRow("apostrophe last") << "连衣裙 '新款'"
                                     << "连衣裙 '新款";
    QTest::newRow("emoji across the cut")
        << QString(30, u'好') + QStringLiteral("😀") << QString(30, u'好');
    QTest::newRow("apostrophe at the cut")
        << QString(30, u'好') + QStringLiteral("'新款") << QString(30, u'好');
}

void TestTableExport::sheetNames() {
    // Each name is one the workbook takes.
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    QCOMPARE(tableexport::sheetName(title), sheet);
    // Writing a real workbook under the computed name shows that the workbook writer accepts it.
    QTemporaryDir dir;
    QVERIFY(tableexport::writeXlsx(dir.filePath(QStringLiteral("t.xlsx")),
                                   tableexport::sheetName(title), tableexport::ratingTable({})));
}

// ratingTable puts a fixed header row first and cleans each cell. Unlike listText, it turns br
// tags into real line breaks, while it still decodes entities and drops the escaped control
// character. Cells needing no cleanup pass through as given.
void TestTableExport::tableColumns() {
    const QList<QStringList> table =
        tableexport::ratingTable({{"1", "好评", "好<br/>很好&hellip;", "甲", "12", "商品", "2",
                                   "2026-11-10", "颜色:黑&nbsp;尺码:L", "追评\\u0001<br/>二"}});
    QCOMPARE(table.first(), QStringList({"序号", "评价", "用户评论", "淘宝用户名", "信用", "商品",
                                         "页码", "日期", "规格", "追评"}));
    QCOMPARE(table[1], QStringList({"1", "好评", "好\n很好…", "甲", "12", "商品", "2", "2026-11-10",
                                    "颜色:黑 尺码:L", "追评\n二"}));
}

QJsonObject TestTableExport::readBack(const QString& kind, const QString& path) {
    // Debian's Python, which has openpyxl.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess process;
    process.start(python, {QStringLiteral(VANTOR_TESTS "/read_table.py"), kind, path});
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Each cell is UTF-8. A cell holding a quote, comma, CR or LF is wrapped in quotes, with each
// inner quote doubled. A cell starting with =, -, tab or CR gets a leading apostrophe, placed
// inside the quotes when the cell is quoted. A leading LF or space is not guarded, nor is a tab
// past the first character. A lone surrogate of either kind becomes a question mark.
void TestTableExport::csvCells_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain Chinese") << "质量很好" << QByteArray("质量很好");
    QTest::newRow("two-byte letters") << "café ü" << QByteArray("café ü");
    QTest::newRow("emoji pair") << "好😀" << QByteArray("好😀");
    QTest::newRow("quotes doubled") << "a\"b\"" << QByteArray("\"a\"\"b\"\"\"");
    QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"");
    QTest::newRow("formula guard") << "-_-" << QByteArray("'-_-");
    QTest::newRow("guard inside quotes") << "=1,2" << QByteArray("\"'=1,2\"");
    QTest::newRow("tab first") << "\t=1" << QByteArray("'\t=1");
    QTest::newRow("carriage return first") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("tab inside, no guard") << "a\t=1" << QByteArray("a\t=1");
    QTest::newRow("line feed first, no guard") << "\n=1" << QByteArray("\"\n=1\"");
    QTest::newRow("space first, no guard") << " =1" << QByteArray(" =1");
    QTest::newRow("lone surrogate")
        << QStringLiteral("x") + QChar(0xD800) + u'y' << QByteArray("x?y");
    QTest::newRow("lone low surrogate at the end")
        << QStringLiteral("x") + QChar(0xDC00) << QByteArray("x?");
}

void TestTableExport::csvCells() {
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    // Every result starts with the UTF-8 byte-order mark and ends its row with CRLF; the plain
    // second cell marks where the first one ends.
    QCOMPARE(tableexport::csvBytes({{cell, "z"}}), "\xEF\xBB\xBF" + written + ",z\r\n");
}

void TestTableExport::csvLargerThanBlocks() {
    // Enough rows to fill several write blocks, then a cell longer than a block. The second
    // column is one string for all rows, as the title column is.
    QList<QStringList> table;
    QByteArray expected = "\xEF\xBB\xBF";
    const QString shared = QStringLiteral("好评,\"很好\"");
    // The shared text holds a comma and two quotes, so every row wraps it in quotes and doubles
    // both quotes.
    for (int r = 0; r < 100000; ++r) {
        table.append({QString::number(r), shared});
        expected += QByteArray::number(r) + ",\"好评,\"\"很好\"\"\"\r\n";
    }
    // 500,000 three-byte characters make 1.5 MB in a single cell; the second cell starts with a
    // minus and so gets the apostrophe guard.
    table.append({QString(500000, u'评'), "-1"});
    expected += QString(500000, u'评').toUtf8() + ",'-1\r\n";
    QCOMPARE(tableexport::csvBytes(table), expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.csv"));
    // The file on disk must match the in-memory bytes exactly, so writing in blocks must neither
    // drop nor repeat any bytes.
    QVERIFY(tableexport::writeCsv(path, table));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestTableExport::readBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("csv") << "csv";
    QTest::newRow("xlsx") << "xlsx";
}

// The six rows mix the cases each format treats specially: formula-like starts, a comma with
// quotes, an embedded line break, characters outside the BMP, the noncharacters U+FFFE and U+FFFF,
// a 12-digit credit and empty cells.
void TestTableExport::readBack() {
    QFETCH(QString, kind);
    const QList<QStringList> table = tableexport::ratingTable({
        {"1", "好评", "逗号,和\"引号\"", "=SUM(A1)", "100", "商品", "1", "", "", ""},
        {"3", "差评", "-_- 不好\n第二行", "买家@", "", "商品", "1", "", "", ""},
        {"4", "中评", "=_= 一般", "+1", "123456789012", "商品", "2", "", "", ""},
        {"5", "", "@所有人 😀 𠀀𪚥 表情", "昵称", "7", "商品", "2", "2026-11-10", "", "追评"},
        {"6", "好评", QStringLiteral("不是字符\uFFFE\uFFFF"), "乙", "", "商品", "2", "", "", ""},
        {"7", "好评", "\t=1+1", "\r=2", "", "商品", "2", "", "", ""},
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("评价.") + kind);
    QVERIFY(kind == u"csv" ? tableexport::writeCsv(path, table)
                           : tableexport::writeXlsx(path, QStringLiteral("测试商品"), table));
    const QJsonObject read = readBack(kind, path);
    QVERIFY(!read.isEmpty());
    const QJsonArray rows = read["rows"].toArray();
    QCOMPARE(rows.size(), table.size());
    for (qsizetype r = 0; r < table.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        QCOMPARE(cells.size(), table[r].size());
        for (qsizetype c = 0; c < table[r].size(); ++c) {
            QString expected = table[r][c];
            // The workbook's numbers and dates are numbers and dates there.
            if (kind == u"xlsx" && r > 0 && !expected.isEmpty() && (c == 0 || c == 4)) {
                QCOMPARE(cells[c].toDouble(), expected.toDouble());
                continue;
            }
            // A workbook date cell reads back as a date-time, so a date given without a time gains
            // midnight.
            if (kind == u"xlsx" && r > 0 && !expected.isEmpty() && c == 7)
                expected += QStringLiteral(" 00:00:00");
            // The CSV keeps a formula-like cell from running with a leading quote.
            if (kind == u"csv" && !expected.isEmpty() &&
                QStringView(u"=+-@\t\r").contains(expected[0]))
                expected.prepend(u'\'');
            // The workbook's XML has no U+FFFE or U+FFFF.
            if (kind == u"xlsx")
                expected.replace(QRegularExpression(QStringLiteral("[\uFFFE\uFFFF]")),
                                 QStringLiteral("\uFFFD"));
            QCOMPARE(cells[c].toString(), expected);
        }
    }
    if (kind == u"csv") {
        QVERIFY(read["bom"].toBool());
        QVERIFY(read["crlf"].toBool());
        return;
    }
    // No formula: text, the numbers and the date.
    QCOMPARE(read["types"].toArray(), QJsonArray({"d", "n", "s"}));
    // Row 3 is the third rating, and its 12-digit credit must come back exact as an integer.
    QCOMPARE(rows[3].toArray()[4].toInteger(), 123456789012);
    QCOMPARE(read["sheet"].toString(), "测试商品");
    QCOMPARE(read["sheets"].toInt(), 1);
    QCOMPARE(read["frozen"].toString(), "A2");
    // The header plus six ratings fill rows 1 to 7, and the ten columns run from A to J, so the
    // auto filter spans A1:J7. Freezing at A2 keeps the header row in view.
    QCOMPARE(read["filter"].toString(), "A1:J7");
    QVERIFY(read["header_bold"].toBool());
    // Nothing is left beside the workbook, no folder either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"评价.xlsx"});
}

// In these rows, a credit becomes a number when it is plain ASCII digits with an optional minus,
// no leading zero, no more than 15 digits, and is not minus zero. Wide digits, a leading blank, a
// plus sign or an exponent keep it text. A date becomes a date cell when it has year, month and
// day, written with dashes, dots or Chinese marks, with an optional T before the time. It must
// also name a real day no earlier than Excel's first day and carry a valid time. Its number format
// keeps the precision the text had: day, minutes or seconds.
void TestTableExport::typedCells_data() {
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QJsonValue>("creditRead");
    QTest::addColumn<QString>("creditType");
    QTest::addColumn<QString>("dateRead");
    QTest::addColumn<QString>("dateType");
    QTest::addColumn<QString>("dateFormat"); // empty: General
    const QString day = QStringLiteral("yyyy-mm-dd");
    const QString minutes = QStringLiteral("yyyy-mm-dd hh:mm");
    const QString seconds = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QTest::newRow("dashes") << "12"
                            << "2026-11-10" << QJsonValue(12) << "n"
                            << "2026-11-10 00:00:00"
                            << "d" << day;
    QTest::newRow("dots, seconds") << "0"
                                   << "2026.10.01 08:00:00" << QJsonValue(0) << "n"
                                   << "2026-10-01 08:00:00"
                                   << "d" << seconds;
    QTest::newRow("Chinese, minutes") << "-3"
                                      << "2025年3月1日 9:05" << QJsonValue(-3) << "n"
                                      << "2025-03-01 09:05:00"
                                      << "d" << minutes;
    QTest::newRow("T before the time, fifteen digits")
        << "999999999999999"
        << "2026-11-10T20:13:05" << QJsonValue(qint64(999999999999999)) << "n"
        << "2026-11-10 20:13:05"
        << "d" << seconds;
    QTest::newRow("leap day, one-digit month") << "1"
                                               << "2024-2-29" << QJsonValue(1) << "n"
                                               << "2024-02-29 00:00:00"
                                               << "d" << day;
    QTest::newRow("first Excel day") << "7"
                                     << "1900-01-01" << QJsonValue(7) << "n"
                                     << "1900-01-01 00:00:00"
                                     << "d" << day;
    QTest::newRow("words, no year") << "5钻"
                                    << "11.20" << QJsonValue("5钻") << "s"
                                    << "11.20"
                                    << "s"
                                    << "";
    QTest::newRow("leading zero, impossible day") << "012"
                                                  << "2026-02-30" << QJsonValue("012") << "s"
                                                  << "2026-02-30"
                                                  << "s"
                                                  << "";
    QTest::newRow("sixteen digits, impossible hour")
        << "1234567890123456"
        << "2026-11-10 24:00" << QJsonValue("1234567890123456") << "s"
        << "2026-11-10 24:00"
        << "s"
        << "";
    QTest::newRow("minus zero, words after the day") << "-0"
                                                     << "2026-11-10 晚上" << QJsonValue("-0") << "s"
                                                     << "2026-11-10 晚上"
                                                     << "s"
                                                     << "";
    QTest::newRow("plus sign, before Excel's days") << "+5"
                                                    << "1899-12-31" << QJsonValue("+5") << "s"
                                                    << "1899-12-31"
                                                    << "s"
                                                    << "";
    QTest::newRow("wide digits, mixed separators") << "１２"
                                                   << "2026-11.10" << QJsonValue("１２") << "s"
                                                   << "2026-11.10"
                                                   << "s"
                                                   << "";
    QTest::newRow("blank first, a month only") << " 12"
                                               << "2026-11" << QJsonValue(" 12") << "s"
                                               << "2026-11"
                                               << "s"
                                               << "";
    QTest::newRow("exponent, two-digit year") << "1e3"
                                              << "26-11-10" << QJsonValue("1e3") << "s"
                                              << "26-11-10"
                                              << "s"
                                              << "";
    // An empty credit and an empty date leave cells with no value, no type and no number format.
    QTest::newRow("empty") << ""
                           << "" << QJsonValue("") << ""
                           << ""
                           << ""
                           << "";
}

void TestTableExport::typedCells() {
    // The workbook's number, credit and date cells as a spreadsheet reads them.
    QFETCH(QString, credit);
    QFETCH(QString, date);
    QFETCH(QString, dateFormat);
    const QList<QStringList> table =
        tableexport::ratingTable({{"15", "好评", "c", "n", credit, "商品", "2", date, "", ""}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("评价.xlsx"));
    QVERIFY(tableexport::writeXlsx(path, QStringLiteral("评价"), table));
    const QJsonObject read = readBack(QStringLiteral("xlsx"), path);
    const QJsonArray cells = read["rows"].toArray()[1].toArray();
    const QJsonArray types = read["cell_types"].toArray()[1].toArray();
    // The sequence number column is numeric here, whatever the other cells hold.
    QCOMPARE(cells[0], QJsonValue(15));
    QCOMPARE(types[0].toString(), "n");
    QTEST(cells[4], "creditRead");
    QTEST(types[4].toString(), "creditType");
    QTEST(cells[7].toString(), "dateRead");
    QTEST(types[7].toString(), "dateType");
    // The page number stays text, and so does the header.
    QCOMPARE(cells[6].toString(), "2");
    QCOMPARE(types[6].toString(), "s");
    QCOMPARE(read["cell_types"].toArray()[0].toArray().first().toString(), "s");
    // Numbers show their digits whole, never in scientific notation.
    QVariantMap expected{{"A2", "0"}};
    if (types[4].toString() == u"n")
        expected.insert(QStringLiteral("E2"), QStringLiteral("0"));
    if (!dateFormat.isEmpty())
        expected.insert(QStringLiteral("H2"), dateFormat);
    QCOMPARE(read["formats"].toObject().toVariantMap(), expected);
}

// Excel holds at most 32767 characters in a cell, counted here in UTF-16 units. An emoji takes two
// units. After 32766 characters it would fill units 32767 and 32768, so it is dropped and 32766
// are kept. After 32765 characters it ends exactly at 32767 and is kept whole.
void TestTableExport::longCells_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("kept");
    const QString emoji = QStringLiteral("😀");
    QTest::newRow("exactly the limit") << QString(32767, u'长') << 32767;
    QTest::newRow("one over") << QString(32768, u'长') << 32767;
    QTest::newRow("far over") << QString(100000, u'长') << 32767;
    QTest::newRow("emoji across the cut") << QString(32766, u'长') + emoji << 32766;
    QTest::newRow("emoji across the cut, more after")
        << QString(32766, u'长') + emoji + QString(10, u'长') << 32766;
    QTest::newRow("emoji ends at the cut") << QString(32765, u'长') + emoji << 32767;
    QTest::newRow("emoji ends at the cut, more after")
        << QString(32765, u'长') + emoji + u'长' << 32767;
}

void TestTableExport::longCells() {
    // A cell is cut in the workbook and kept whole in the CSV, in the comment column and in the
    // last one alike.
    QFETCH(QString, cell);
    QFETCH(int, kept);
    const QList<QStringList> table =
        tableexport::ratingTable({{"1", "好评", cell, "n", "", "", "", "", "", ""},
                                  {"2", "好评", "c", "m", "", "", "", "", "", cell}});
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("评价.xlsx"));
    // The count starts at -1 so the check shows that writeXlsx sets it: 2 when both copies of the
    // cell exceed the limit, 0 otherwise.
    qsizetype cutCells = -1;
    QVERIFY(tableexport::writeXlsx(workbook, QStringLiteral("评价"), table, &cutCells));
    QCOMPARE(cutCells, qsizetype(kept < cell.size() ? 2 : 0));
    const QString csv = dir.filePath(QStringLiteral("评价.csv"));
    QVERIFY(tableexport::writeCsv(csv, table));
    // The workbook must give back the cut text and the CSV the whole text. Each file has three
    // rows: the header and the two ratings.
    for (const auto& [path, length] :
         {std::pair(workbook, kept), std::pair(csv, int(cell.size()))}) {
        const QJsonObject read = readBack(QFileInfo(path).suffix(), path);
        const QJsonArray rows = read["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].toArray()[2].toString(), cell.left(length));
        QCOMPARE(rows[2].toArray()[9].toString(), cell.left(length));
    }
}

void TestTableExport::failedWrites_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("csv") << "csv";
    QTest::newRow("xlsx") << "xlsx";
}

// A failed write returns false and leaves nothing behind. The directory listings count regular and
// hidden files, so a stray temporary file would show up in them.
void TestTableExport::failedWrites() {
    QFETCH(QString, kind);
    const QList<QStringList> table =
        tableexport::ratingTable({{"1", "好评", "c", "n", "", "", "", "", "", ""}});
    const auto writeTo = [&](const QString& path) {
        return kind == u"csv" ? tableexport::writeCsv(path, table)
                              : tableexport::writeXlsx(path, QStringLiteral("评价"), table);
    };
    QTemporaryDir dir;
    // A directory where the file should go stays as it is.
    const QString taken = dir.filePath(QStringLiteral("taken.") + kind);
    QVERIFY(QDir().mkdir(taken));
    QVERIFY(!writeTo(taken));
    QVERIFY(QFileInfo(taken).isDir());
    // A folder that is a file.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("kept");
    plain.close();
    // Writing beneath plain fails because plain is a regular file and cannot hold entries; plain
    // must keep its bytes.
    QVERIFY(!writeTo(dir.filePath(QStringLiteral("plain/x.") + kind)));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), "kept");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
    // The CSV has no sheet name to refuse, so only the workbook case goes on.
    if (kind == u"csv")
        return;
    // A sheet the workbook refuses fails the export.
    const QString earlier = dir.filePath(QStringLiteral("earlier.xlsx"));
    QVERIFY(writeTo(earlier));
    QFile before(earlier);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    // The bracketed name goes in raw, not through sheetName, and the workbook writer refuses it.
    // The failed export must leave the earlier workbook byte for byte and add no files.
    QVERIFY(!tableexport::writeXlsx(earlier, QStringLiteral("[评价]"), table));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), kept);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"earlier.xlsx", "plain"}));
}

void TestTableExport::replacedFileKeepsPermissionsAndLinks() {
    const QList<QStringList> table = tableexport::ratingTable({});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.csv"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    // Group read without owner execute or any other bits is an unusual set, so finding it after
    // the write shows the earlier bits were carried over.
    const QFile::Permissions chosen = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(earlier.setPermissions(chosen));
    QVERIFY(tableexport::writeCsv(path, table));
    // The user's flags mirror the owner's, so only owner, group and others are compared.
    const QFile::Permissions compared(0x7077);
    QCOMPARE(QFile::permissions(path) & compared, chosen);
    // A new file gets what any new file of the user gets, as a plain QFile makes it.
    const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
    // plain stays open; it exists only to show the permissions that a plain new file gets.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QVERIFY(tableexport::writeXlsx(fresh, QStringLiteral("评价"), table));
    QCOMPARE(QFile::permissions(fresh), plain.permissions());
    // A link is followed: the file it points to gets the table, and the link stays.
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(QFile::link(path, link));
    QVERIFY(tableexport::writeCsv(
        link, tableexport::ratingTable({{"1", "好评", "c", "n", "", "", "", "", "", ""}})));
    QVERIFY(QFileInfo(link).isSymLink());
    QFile linked(path);
    QVERIFY(linked.open(QIODevice::ReadOnly));
    QVERIFY(linked.readAll().contains(",c,n,"));
    linked.close();
    // So is a link to that link.
    const QString outer = dir.filePath(QStringLiteral("outer.csv"));
    QVERIFY(QFile::link(link, outer));
    QVERIFY(tableexport::writeCsv(
        outer, tableexport::ratingTable({{"2", "差评", "d", "m", "", "", "", "", "", ""}})));
    QVERIFY(QFileInfo(outer).isSymLink());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(linked.open(QIODevice::ReadOnly));
    QVERIFY(linked.readAll().contains(",d,m,"));
    // Only the files made here remain: no temporary files are left, and neither link has been
    // replaced by a regular file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({"fresh.xlsx", "kept.csv", "link.csv", "outer.csv", "plain"}));
}

void TestTableExport::replacedFileWrittenOnce_data() {
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("writes");
    QTest::newRow("over an earlier file") << true << true;
    QTest::newRow("a new name") << false << true;
    QTest::newRow("failed over an earlier file") << true << false;
    QTest::newRow("failed, new name") << false << false;
}

void TestTableExport::replacedFileWrittenOnce() {
    // The new file is written through the handle it was made with, beside the target; over an
    // earlier file others may not read it until it has the earlier file's permissions.
    QFETCH(bool, earlier);
    QFETCH(bool, writes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("评价.csv"));
    const QFile::Permissions compared(0x7077);
    const QFile::Permissions earlierPermissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (earlier) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        QVERIFY(file.setPermissions(earlierPermissions));
    }
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // A file created and removed here shows the permissions new files get, which a temporary made
    // for a new name must match.
    const QFile::Permissions newFilePermissions = plain.permissions() & compared;
    QVERIFY(plain.remove());

    QString written;
    QFile::Permissions whileWritten;
    // The writer records the temporary file's name and its permissions while writing, then writes
    // three bytes. It reports success only when the row asks for it, so a failing writer is tried
    // both over an earlier file and on a new name.
    const bool replaced = replaceFile(path, [&](QFile& file) {
        written = file.fileName();
        whileWritten = QFileInfo(written).permissions() & compared;
        return file.write("new") == 3 && writes;
    });
    QCOMPARE(replaced, writes);
    // The temporary file lies in the target's folder under a hidden name of the matched form, and
    // it is gone after the call whether or not the write succeeded.
    QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\.vantor-[0-9a-z]+\\.tmp$"))
                 .match(QFileInfo(written).fileName())
                 .hasMatch(),
             qPrintable(written));
    // Over an earlier file, the temporary file is owner read-write only until it takes the earlier
    // file's permissions; for a new name it starts with the default permissions.
    QCOMPARE(whileWritten, earlier ? QFile::ReadOwner | QFile::WriteOwner : newFilePermissions);
    QVERIFY(!QFile::exists(written));

    QFile target(path);
    // A failed writer leaves the target as it was: still missing when there was none, or still
    // holding the earlier text with the earlier permissions.
    if (!earlier && !writes) {
        QVERIFY(!target.exists());
    } else {
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), writes ? "new" : "earlier");
        QCOMPARE(target.permissions() & compared,
                 earlier ? earlierPermissions : newFilePermissions);
    }
}

QTEST_GUILESS_MAIN(TestTableExport)
#include "tst_table_export.moc"
