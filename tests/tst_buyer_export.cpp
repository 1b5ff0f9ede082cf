/*
 * Tests the export block built from earlier gathered text and a list of buyer nicknames, and the
 * appending of its bytes to a file. block() gives the gathered text, the buyer names with every
 * double quote removed, and CRLF-ended bytes in GBK, or in GB18030 where GBK has no code.
 * appendToFile reports Done, OpenFailed or WriteFailed.
 */
#include "results/AppendFile.h"
#include "results/BuyerExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The bytes of one export and appending them to a file.
class TestBuyerExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void block_data();
    void block();
    void outsideGbk();
    void appendKeepsEarlierContent();
    void appendToUnwritablePlace();
    void writeFailsMidway();
};

void TestBuyerExport::block_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("nicks");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("gathered");
    QTest::addColumn<QByteArray>("bytes");
    // Cleared first: the earlier text is dropped and each nickname is added after a CRLF; the
    // bytes carry one more CRLF at the end.
    QTest::newRow("cleared first") << "\r\nold" << QStringList{"A", "B", "C"} << true
                                   << "\r\nA\r\nB\r\nC" << QByteArray("\r\nA\r\nB\r\nC\r\n");
    // Kept in front: the earlier text stays, and a nickname already there is added again rather
    // than merged.
    QTest::newRow("kept in front") << "\r\nx*y\r\nA" << QStringList{"A"} << false
                                   << "\r\nx*y\r\nA\r\nA" << QByteArray("\r\nx*y\r\nA\r\nA\r\n");
    // Double quotes stay in the gathered text but are dropped from the bytes.
    QTest::newRow("double quotes") << "\r\n\"q" << QStringList{"a\"b\""} << false
                                   << "\r\n\"q\r\na\"b\"" << QByteArray("\r\nq\r\nab\r\n");
    // With no nicknames the gathered text is unchanged, yet the bytes still end in CRLF.
    QTest::newRow("no rows, kept")
        << "\r\nA" << QStringList{} << false << "\r\nA" << QByteArray("\r\nA\r\n");
    QTest::newRow("GBK bytes") << "" << QStringList{"淘宝"} << true << "\r\n淘宝"
                               << QByteArray("\r\n\xcc\xd4\xb1\xa6\r\n");
}

void TestBuyerExport::block() {
    QFETCH(QString, before);
    QFETCH(QStringList, nicks);
    QFETCH(bool, clearFirst);
    const buyerexport::Block out = buyerexport::block(before, nicks, clearFirst);
    QTEST(out.gathered, "gathered");
    QCOMPARE(out.buyerNames, QString(out.gathered).remove(u'"'));
    QTEST(out.bytes, "bytes");
}

void TestBuyerExport::outsideGbk() {
    // GBK has neither the emoji nor U+20000; GB18030 writes both in four bytes.
    const buyerexport::Block out =
        buyerexport::block({}, {QStringLiteral("猫😀"), QString::fromUcs4(U"\U00020000")}, true);
    QCOMPARE(out.bytes, QByteArray("\r\n\xc3\xa8\x94\x39\xfc\x36\r\n\x95\x32\x82\x36\r\n"));
}

void TestBuyerExport::appendKeepsEarlierContent() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(buyerexport::FileName);
    QCOMPARE(appendToFile(path, "\r\nA\r\n"), AppendResult::Done);
    QCOMPARE(appendToFile(path, "\r\nB\r\n"), AppendResult::Done);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The second append lands after the first: the file is not truncated.
    QCOMPARE(file.readAll(), QByteArray("\r\nA\r\n\r\nB\r\n"));
}

void TestBuyerExport::appendToUnwritablePlace() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory in the file's place cannot be opened for appending, even by root.
    QVERIFY(QDir(dir.path()).mkdir(buyerexport::FileName));
    QCOMPARE(appendToFile(dir.filePath(buyerexport::FileName), "x"), AppendResult::OpenFailed);
    // A missing parent folder is not created, so opening fails.
    QCOMPARE(appendToFile(dir.filePath("missing/file.txt"), "x"), AppendResult::OpenFailed);
}

void TestBuyerExport::writeFailsMidway() {
    // Opens for appending, but every write finds the device full.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QCOMPARE(appendToFile(QStringLiteral("/dev/full"), "\r\nA\r\n"), AppendResult::WriteFailed);
}

QTEST_APPLESS_MAIN(TestBuyerExport)
#include "tst_buyer_export.moc"
