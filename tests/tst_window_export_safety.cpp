/*
 * Checks that exporting buyer names never destroys what the export file already held, and that an
 * unwritable directory is reported. For each test, init makes a fresh temporary directory the
 * current directory, seeds the export file there with kEarlier, ticks exportLeavesOutBox and
 * records message boxes. cleanup destroys the window, restores the previous directory and then
 * removes the temporary one. setRows feeds rows straight into the result list, and each export is
 * started through its menu action.
 */
#include "MainWindowControls.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

// What the export file held before survives every export, and unwritable places are reported.
class TestMainWindowExportSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void failureMidwayKeepsEarlierContent();
    void readOnlyDirectory();

private:
    void setRows(int count);
    QByteArray exportFile() const;
    QString exportPath() const;

    std::unique_ptr<QTemporaryDir> workDir;
    QString previousDir;
    fetch::Fetcher fetcher{hosts::fromEnvironment()};
    std::unique_ptr<MessageBox::Recorder> boxes;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
};

static const QString kFile = QStringLiteral("淘宝用户.txt");
// The export file's content before any export; every check expects it to survive as a prefix.
static const QByteArray kEarlier = "\r\nearlier\r\nbuyers\r\n";

void TestMainWindowExportSafety::init() {
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    previousDir = QDir::currentPath();
    // The export writes kFile relative to the current directory, so switching into the temporary
    // directory keeps tests apart and lets exportPath predict the path shown in the box.
    QVERIFY(QDir::setCurrent(workDir->path()));
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>(fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    ui->exportLeavesOutBox->setChecked(true);
    QFile file(kFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kEarlier);
}

void TestMainWindowExportSafety::cleanup() {
    w.reset();
    boxes.reset();
    QDir::setCurrent(previousDir);
    workDir.reset();
}

void TestMainWindowExportSafety::setRows(int count) {
    QList<Rating> rows;
    for (int i = 1; i <= count; ++i)
        rows << MainWindowControls::rating(QStringLiteral("好评"), QStringLiteral("c"),
                                           QStringLiteral("buyer%1").arg(i));
    ui->listRatings(rows);
}

QByteArray TestMainWindowExportSafety::exportFile() const {
    QFile file(kFile);
    // A file that cannot be opened reads as "(none)", so a missing file fails the prefix checks
    // instead of passing as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

QString TestMainWindowExportSafety::exportPath() const {
    // Native separators are used because the failure box quotes the path in that form.
    return QDir::toNativeSeparators(QDir(workDir->path()).filePath(kFile));
}

void TestMainWindowExportSafety::failureMidwayKeepsEarlierContent() {
    setRows(3);
    ui->exportBuyersAction->trigger();
    const QByteArray once = exportFile();
    QVERIFY(once.startsWith(kEarlier));
    QVERIFY(once.size() > kEarlier.size());

    // The file may grow by a few bytes only: the next export breaks off in the middle.
    setRows(1000);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default; ignoring the
    // signal makes the write fail with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // For example, if the first export left 60 bytes, writes beyond 65 bytes fail, so the 1000-row
    // export can add at most 5 bytes.
    small.rlim_cur = rlim_t(once.size() + 5);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    ui->exportBuyersAction->trigger();
    // The limit and the handler are restored right after the export, before any QCOMPARE below can
    // return early.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(boxes->texts().last(), "导出失败!无法写入文件:" + exportPath());
    QCOMPARE(w->statusText(), "导出失败..");
    const QByteArray after = exportFile();
    // The earlier content survives whole, and at most the 5 allowed bytes were added.
    QVERIFY(after.startsWith(once));
    QVERIFY(after.size() <= once.size() + 5);
}

void TestMainWindowExportSafety::readOnlyDirectory() {
    setRows(2);
    QVERIFY(QFile::remove(kFile));
    QVERIFY(QFile::setPermissions(workDir->path(), QFile::ReadOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    // Permission bits do not bind root: the export then runs as an ordinary user.
    const bool root = geteuid() == 0;
    if (root)
        QCOMPARE(seteuid(65534), 0);
    ui->exportBuyersAction->trigger();
    if (root)
        QCOMPARE(seteuid(0), 0);
    QVERIFY(QFile::setPermissions(workDir->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(boxes->texts(), QStringList{"导出失败!无法写入文件:" + exportPath()});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(w->statusText(), "导出失败..");
    // The file removed earlier is still absent, so the failed export created nothing.
    QVERIFY(!QFile::exists(kFile));
}

QTEST_MAIN(TestMainWindowExportSafety)
#include "tst_window_export_safety.moc"
