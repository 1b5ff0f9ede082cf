#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Each layer includes only the layers below it.
class TestLayers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void includesFollowTheArrows_data();
    void includesFollowTheArrows();
};

void TestLayers::includesFollowTheArrows_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("allowed");
    QTest::newRow("core") << "core" << QStringList{"core"};
    QTest::newRow("analysis") << "analysis" << QStringList{"analysis", "core"};
    QTest::newRow("net") << "net" << QStringList{"net"};
    QTest::newRow("collect") << "collect" << QStringList{"collect", "core", "net"};
    QTest::newRow("library") << "library" << QStringList{"library", "core"};
    QTest::newRow("results") << "results" << QStringList{"results", "core"};
    QTest::newRow("app") << "app"
                         << QStringList{"app", "analysis", "collect", "core", "library", "net"};
    QTest::newRow("shell") << "shell" << QStringList{"shell", "app",     "analysis", "collect",
                                                     "core",  "library", "net",      "results"};
    QTest::newRow("cli") << "cli" << QStringList{"cli",  "app",     "analysis", "collect",
                                                 "core", "library", "net",      "results"};
}

void TestLayers::includesFollowTheArrows() {
    QFETCH(QString, folder);
    QFETCH(QStringList, allowed);
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/)"),
                                            QRegularExpression::MultilineOption);
    int files = 0;
    QStringList wrong;
    QDirIterator it(QStringLiteral(VANTOR_SOURCE_DIR "/") + folder,
                    {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString layer = match.next().captured(1);
            if (!allowed.contains(layer))
                wrong << QFileInfo(file).fileName() + QStringLiteral(" includes ") + layer;
        }
    }
    QVERIFY(files > 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
