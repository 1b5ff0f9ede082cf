// The collector's JSON strings against Qt's own JSON writer, which wrote them before.
#include "cli/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestJsonText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void asQtWritesIt_data();
    void asQtWritesIt();
};

// Rows cover the escapes JSON needs and odd UTF-16: lone, trailing and misordered surrogates,
// whose bytes must also match Qt's.
void TestJsonText::asQtWritesIt_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("Chinese and an emoji") << QStringLiteral("质量很好😀");
    QTest::newRow("quotes and backslashes") << QStringLiteral(R"(a"b\c\\")");
    QTest::newRow("named controls") << QStringLiteral("\b\f\n\r\t");
    QTest::newRow("other controls") << QStringLiteral("\x01x\x1f\x7f");
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029");
    QTest::newRow("noncharacters") << QStringLiteral("a\uFFFE\uFFFFb");
    QTest::newRow("high surrogate alone")
        << QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("A");
    QTest::newRow("high surrogate at the end") << QStringLiteral("x") + QChar(0xD83D);
    QTest::newRow("low surrogate alone") << QString(QChar(0xDC00)) + QStringLiteral("y");
    QTest::newRow("two high surrogates, then a low")
        << QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00);
}

void TestJsonText::asQtWritesIt() {
    QFETCH(QString, text);
    // Qt writes the string inside a compact one-element array, such as ["a"]; mid(1, size - 2)
    // drops the brackets, leaving the quoted string that jsonString must match byte for byte.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QCOMPARE(jsonString(text).toUtf8(), array.mid(1, array.size() - 2));
}

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_json_text.moc"
