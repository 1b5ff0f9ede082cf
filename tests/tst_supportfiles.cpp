/*
 * Checks writeSupportFiles, which copies each supportFiles() entry from its resource into a given
 * directory. The tests cover the fixed list and its sound, overwriting larger old files, and
 * skipping a blocked name or a path that is not a directory without disturbing anything else.
 */
#include "shell/SupportFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The support files written into the program's directory at start.
class TestSupportFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void soundIsCarried();
    void rewrittenOverLargerOldFiles();
    void unwritablePathSkipped_data();
    void unwritablePathSkipped();
    void unwritableAppDirSkipped();
};

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

void TestSupportFiles::soundIsCarried() {
    QStringList names;
    for (const SupportFile& file : supportFiles())
        names << file.name;
    QCOMPARE(names, QStringList({"skinh.she", "mavro.mp3"}));
    const QByteArray sound = bytesOf(QStringLiteral(":/support/mavro.mp3"));
    // An MPEG audio file starts with an ID3 tag or a frame sync.
    QVERIFY(sound.startsWith("ID3") || (sound.size() > 1 && quint8(sound[0]) == 0xFF));
}

void TestSupportFiles::rewrittenOverLargerOldFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QHash<QString, QByteArray> old;
    for (const SupportFile& file : supportFiles()) {
        // Each old file is 4096 bytes longer than its resource, so a write that did not truncate
        // would leave trailing x bytes and fail the comparison.
        old[file.name] = QByteArray(bytesOf(file.resource).size() + 4096, 'x');
        QVERIFY(writeBytes(dir.filePath(file.name), old[file.name]));
    }

    writeSupportFiles(dir.path());
    // A second write must give the same result as the first.
    writeSupportFiles(dir.path());

    for (const SupportFile& file : supportFiles()) {
        // Only the resources this build carries are written; others leave the old file.
        const QByteArray expected =
            QFile::exists(file.resource) ? bytesOf(file.resource) : old[file.name];
        QCOMPARE(bytesOf(dir.filePath(file.name)), expected);
    }
}

void TestSupportFiles::unwritablePathSkipped_data() {
    QTest::addColumn<QString>("blocked");
    for (const SupportFile& file : supportFiles())
        QTest::newRow(qPrintable(file.name)) << file.name;
}

// A directory standing where a file should go cannot be written, even by root.
void TestSupportFiles::unwritablePathSkipped() {
    QFETCH(QString, blocked);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the name blocked by the directory can fail; every other resource this build carries
    // must still be written in full.
    QVERIFY(QDir(dir.path()).mkdir(blocked));

    writeSupportFiles(dir.path());

    for (const SupportFile& file : supportFiles()) {
        const QFileInfo written(dir.filePath(file.name));
        if (file.name == blocked)
            QVERIFY(written.isDir());
        else if (QFile::exists(file.resource))
            QCOMPARE(bytesOf(written.filePath()), bytesOf(file.resource));
    }
}

void TestSupportFiles::unwritableAppDirSkipped() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString notADir = dir.filePath(QStringLiteral("program"));
    QVERIFY(writeBytes(notADir, "plain file"));

    writeSupportFiles(notADir);

    // The plain file keeps its bytes and nothing new appears beside it.
    QCOMPARE(bytesOf(notADir), QByteArray("plain file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"program"});
}

QTEST_GUILESS_MAIN(TestSupportFiles)
#include "tst_supportfiles.moc"
