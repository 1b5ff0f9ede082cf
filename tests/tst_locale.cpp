#include "shell/Translation.h"

#include <QApplication>
#include <QDate>
#include <QFileSystemModel>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

// The program's locale: Chinese (China) whatever the user's, as the program's main sets it.
class TestLocale : public QObject {
    Q_OBJECT
public:
    explicit TestLocale(std::optional<QByteArray> userLocale) : userLocale_(userLocale) {}

private Q_SLOTS:
    void formatsInChinese();
    void fileDialogsInChinese();
    void startedProgramsKeepTheUserLocale();

private:
    std::optional<QByteArray> userLocale_; // LC_ALL as the test was started
};

void TestLocale::formatsInChinese() {
    QCOMPARE(QLocale().name(), "zh_CN");
    QCOMPARE(QWidget().locale().name(), "zh_CN");
    QCOMPARE(QLocale().toString(QDate(2024, 12, 13), QStringLiteral("MMM d")), "12月 13");
    QCOMPARE(QLocale().dayName(1), "星期一");
}

void TestLocale::fileDialogsInChinese() {
#ifdef Q_OS_UNIX
    // Qt's own file dialog lists sizes and dates in the system's locale.
    QCOMPARE(QLocale::system().name(), "zh_CN");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("淘宝用户.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime modified = QFileInfo(file).lastModified();
    QFileSystemModel model;
    model.setRootPath(dir.path());
    const QModelIndex date = model.index(file.fileName()).siblingAtColumn(3);
    QTRY_VERIFY(!model.data(date).toString().isEmpty());
    QCOMPARE(model.data(date).toString(),
             QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
#else
    QSKIP("the system's locale comes from the desktop's settings here");
#endif
}

void TestLocale::startedProgramsKeepTheUserLocale() {
    const QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
    QCOMPARE(started.contains(QStringLiteral("LC_ALL")), userLocale_.has_value());
    if (userLocale_)
        QCOMPARE(started.value(QStringLiteral("LC_ALL")).toUtf8(), *userLocale_);
}

int main(int argc, char** argv) {
    const std::optional<QByteArray> userLocale = qEnvironmentVariableIsSet("LC_ALL")
                                                     ? std::optional<QByteArray>(qgetenv("LC_ALL"))
                                                     : std::nullopt;
    chooseChineseLocale();
    QApplication app(argc, argv);
    keepChineseLocale();
    TestLocale test(userLocale);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
