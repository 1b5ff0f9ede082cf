/*
 * Checks the exact user-facing text that libraryFaultText gives for each library::Fault.
 * faultTexts_data supplies one row per fault, and faultTexts builds the fault record from that
 * row's fault, the fixed library path and the moved-to path, then compares the result. Only the
 * Broken row has a moved-to path. Every path in the expected texts goes through
 * QDir::toNativeSeparators, so the rows hold on any platform.
 */
#include "app/LibraryTexts.h"

#include <QDir>
#include <QTest>

// Needed so QTest::addColumn and QFETCH can carry the enum inside a QVariant.
Q_DECLARE_METATYPE(library::Fault)

// What the window and the collector say of each fault of the ratings library.
class TestLibraryTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faultTexts_data();
    void faultTexts();
};

namespace {

const QString kPath = QStringLiteral("/home/买家/评价/ratings.sqlite");
// The moved-aside name is the library path with a suffix, so it also changes under native
// separators.
const QString kMovedTo = kPath + QStringLiteral(".broken-20261110-083000");

} // namespace

void TestLibraryTexts::faultTexts_data() {
    QTest::addColumn<library::Fault>("fault");
    QTest::addColumn<QString>("movedTo");
    QTest::addColumn<QString>("text");
    using library::Fault;
    // Expected texts show the path the way the platform writes it, which is why the raw kPath is
    // converted here.
    const QString shown = QDir::toNativeSeparators(kPath);
    QTest::newRow("broken, moved aside")
        << Fault::Broken << kMovedTo
        << "评价库文件已损坏,已另存为:" + QDir::toNativeSeparators(kMovedTo);
    QTest::newRow("locked") << Fault::Locked << QString()
                            << "评价库正被其他程序使用,本次采集不保存到评价库";
    QTest::newRow("unwritable") << Fault::Unwritable << QString()
                                << "评价库无法写入,本次采集不保存到评价库";
    QTest::newRow("newer") << Fault::Newer << QString() << "评价库版本较新,请升级本程序";
    QTest::newRow("locked for reading")
        << Fault::LockedForReading << QString() << "评价库被其他程序占用,请稍后再试!";
    QTest::newRow("missing") << Fault::Missing << QString() << "评价库文件不存在:" + shown;
    QTest::newRow("not a library")
        << Fault::NotALibrary << QString() << "评价库文件已损坏或不是评价库:" + shown;
    QTest::newRow("unreadable") << Fault::Unreadable << QString() << "评价库文件无法读取:" + shown;
}

void TestLibraryTexts::faultTexts() {
    QFETCH(library::Fault, fault);
    QFETCH(QString, movedTo);
    QFETCH(QString, text);
    // The record is brace-built in the order fault, library path, moved-to path; rows without a
    // move pass an empty QString.
    QCOMPARE(libraryFaultText({fault, kPath, movedTo}), text);
}

QTEST_GUILESS_MAIN(TestLibraryTexts)
#include "tst_library_texts.moc"
