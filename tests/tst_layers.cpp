/*
 * Reads the project's own sources under VANTOR_SOURCE_DIR and checks three layering rules by
 * scanning their text. Each folder is a layer, and its quoted includes of the form "layer/..." may
 * name only the layers listed for it. The library folder's string and character literals may hold
 * only ASCII, and six lower folders may not mention QSettings at all. Each check gathers every
 * offending file before failing, so one run lists them all, and it also fails when a folder has no
 * files.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cctype>

// Each layer includes only the layers below it, the library holds no text for the user, and
// only the layers that serve the faces read the user's settings.
class TestLayers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void includesFollowTheArrows_data();
    void includesFollowTheArrows();
    void libraryHoldsNoText();
    void settingsReadAboveTheRules_data();
    void settingsReadAboveTheRules();
};

namespace {

// The headers and sources of a folder of the project.
QStringList sourceFiles(const QString& folder) {
    QStringList files;
    // Subfolders are walked too, and the path starts from the source folder macro joined at
    // compile time.
    QDirIterator it(QStringLiteral(VANTOR_SOURCE_DIR "/") + folder,
                    {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The string and character literals of C++ source text, its comments left out.
QStringList literalsOf(const QString& text) {
    QStringList literals;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // rest views the text from i without copying, for the prefix tests below.
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"//")) {
            // A line comment skips to its newline; with none left, the scan ends.
            i = text.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (rest.startsWith(u"/*")) {
            i = text.indexOf(u"*/", i + 2);
            if (i < 0)
                break;
            i += 2;
        } else if (rest.startsWith(u'"') && i > 0 && text[i - 1] == u'R') {
            // R"delimiter(...)delimiter"
            const qsizetype open = text.indexOf(u'(', i);
            if (open < 0)
                break;
            // The closing sequence is ')' plus the delimiter plus a quote, so R"x(a)"b)x" gives
            // )x" and the inner )" does not end it.
            const QString close = u')' + text.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = text.indexOf(close, open);
            if (end < 0)
                break;
            literals << text.mid(open + 1, end - open - 1);
            i = end + close.size();
        } else if (rest.startsWith(u'"') ||
                   // A quote after a digit separates the digits of a number.
                   (rest.startsWith(u'\'') && !(i > 0 && isxdigit(text[i - 1].toLatin1())))) {
            const QChar quote = text[i];
            qsizetype end = i + 1;
            // A backslash skips the next character, so an escaped quote does not end the literal;
            // escapes are kept as written.
            while (end < n && text[end] != quote)
                end += text[end] == u'\\' ? 2 : 1;
            literals << text.mid(i + 1, end - i - 1);
            // An unclosed literal leaves end at n, so i passes the end and the loop stops.
            i = end + 1;
        } else {
            ++i;
        }
    }
    return literals;
}

} // namespace

// Each row lists the folders a layer may include, itself among them; core and net may include only
// themselves.
void TestLayers::includesFollowTheArrows_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("allowed");
    QTest::newRow("core") << "core" << QStringList{"core"};
    QTest::newRow("analysis") << "analysis" << QStringList{"analysis", "core"};
    QTest::newRow("watch") << "watch" << QStringList{"watch", "analysis", "core"};
    QTest::newRow("net") << "net" << QStringList{"net"};
    QTest::newRow("collect") << "collect" << QStringList{"collect", "core", "net"};
    QTest::newRow("library") << "library" << QStringList{"library", "core"};
    QTest::newRow("results") << "results" << QStringList{"results", "core"};
    QTest::newRow("app") << "app" << QStringList{"app",     "analysis", "collect", "core",
                                                 "library", "net",      "watch"};
    QTest::newRow("shell") << "shell"
                           << QStringList{"shell",   "app", "analysis", "collect", "core",
                                          "library", "net", "results",  "watch"};
    QTest::newRow("cli") << "cli" << QStringList{"cli",     "app", "analysis", "collect", "core",
                                                 "library", "net", "results",  "watch"};
}

void TestLayers::includesFollowTheArrows() {
    QFETCH(QString, folder);
    QFETCH(QStringList, allowed);
    // Captures the first path segment of a quoted include, so #include "core/Item.h" gives core;
    // angle-bracket includes and quoted ones without a slash never match.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/)"),
                                            QRegularExpression::MultilineOption);
    int files = 0;
    QStringList wrong;
    for (const QString& path : sourceFiles(folder)) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString layer = match.next().captured(1);
            if (!allowed.contains(layer))
                wrong << QFileInfo(file).fileName() + QStringLiteral(" includes ") + layer;
        }
    }
    // A misnamed or empty folder fails here rather than passing with nothing checked.
    QVERIFY(files > 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void TestLayers::libraryHoldsNoText() {
    // The library says its faults as values; the window and the collector put them in words.
    const QStringList files = sourceFiles(QStringLiteral("library"));
    QVERIFY(!files.isEmpty());
    QStringList texts;
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // Any literal holding a character above 0x7f counts as user text, so a Chinese message
        // fails while ASCII text passes.
        for (const QString& literal : literalsOf(QString::fromUtf8(file.readAll())))
            if (std::any_of(literal.cbegin(), literal.cend(),
                            [](QChar c) { return c.unicode() > 0x7f; }))
                texts << QFileInfo(path).fileName() + QStringLiteral(": ") + literal;
    }
    QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QStringLiteral("; "))));
}

void TestLayers::settingsReadAboveTheRules_data() {
    QTest::addColumn<QString>("folder");
    // The six folders that may not read the user's settings.
    for (const char* folder : {"core", "net", "collect", "library", "analysis", "watch"})
        QTest::newRow(folder) << QString::fromLatin1(folder);
}

void TestLayers::settingsReadAboveTheRules() {
    QFETCH(QString, folder);
    const QStringList files = sourceFiles(folder);
    QVERIFY(!files.isEmpty());
    QStringList reading;
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // A plain byte search: any mention of QSettings, even in a comment, counts.
        if (file.readAll().contains("QSettings"))
            reading << QFileInfo(path).fileName();
    }
    QVERIFY2(reading.isEmpty(), qPrintable(reading.join(QStringLiteral(", "))));
}

// Runs the checks under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
