/*
 * Tests how the update check turns a download server's reply into an outcome, the message shown
 * for a newer version, and the two addresses read from the environment. In these rows judge counts
 * only a 2xx status carrying a single short line: "V2" means current, and any other tag means
 * newer.
 */
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/UpdateCheck.h"

#include <QTest>

// Lets addColumn and QFETCH carry update::Outcome values.
Q_DECLARE_METATYPE(update::Outcome)

// How the update check judges the download server's reply.
class TestUpdateCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void judge_data();
    void judge();
    void noReplyFails();
    void newerText();
    void addresses();
};

// A byte-order mark and one trailing LF or CRLF are ignored. A second line break, a second line,
// markup, an empty body or more than 32 characters fail the check. The tag is compared exactly, so
// a leading space or lower case counts as newer.
void TestUpdateCheck::judge_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<update::Outcome>("outcome");
    using update::Outcome;
    QTest::newRow("this version") << 200 << "V2" << Outcome::Current;
    QTest::newRow("other 2xx status") << 203 << "V2" << Outcome::Current;
    QTest::newRow("newer") << 200 << "V3" << Outcome::Newer;
    QTest::newRow("CR LF after the tag") << 200 << "V2\r\n" << Outcome::Current;
    QTest::newRow("LF after the tag") << 200 << "V2\n" << Outcome::Current;
    QTest::newRow("byte-order mark") << 200 << "\uFEFFV2\r\n" << Outcome::Current;
    QTest::newRow("newer with a line break") << 200 << "V3\n" << Outcome::Newer;
    QTest::newRow("two line breaks") << 200 << "V2\n\n" << Outcome::Failed;
    QTest::newRow("space before the tag") << 200 << " V2" << Outcome::Newer;
    QTest::newRow("lower case") << 200 << "v2" << Outcome::Newer;
    QTest::newRow("32 characters") << 200 << QString(32, u'V') << Outcome::Newer;
    QTest::newRow("33 characters") << 200 << QString(33, u'V') << Outcome::Failed;
    QTest::newRow("login portal") << 200 << "<html><title>登录</title>V2</html>" << Outcome::Failed;
    QTest::newRow("html without a line break") << 200 << "<p>V3" << Outcome::Failed;
    QTest::newRow("two lines") << 200 << "V3\nnotes" << Outcome::Failed;
    QTest::newRow("empty file") << 200 << "" << Outcome::Failed;
    QTest::newRow("only a line break") << 200 << "\r\n" << Outcome::Failed;
    QTest::newRow("no content") << 204 << "" << Outcome::Failed;
    QTest::newRow("not found") << 404 << "V3" << Outcome::Failed;
    QTest::newRow("not found saying V2") << 404 << "V2" << Outcome::Failed;
    QTest::newRow("server error") << 500 << "<h1>error</h1>" << Outcome::Failed;
    QTest::newRow("redirect not followed") << 302 << "V3" << Outcome::Failed;
    QTest::newRow("informational") << 199 << "V3" << Outcome::Failed;
}

void TestUpdateCheck::judge() {
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(update::Outcome, outcome);
    QCOMPARE(update::judge(fetch::Result{fetch::Failure::None, {}, status, body}), outcome);
}

void TestUpdateCheck::noReplyFails() {
    // A failed transfer fails the check, whatever text came before the failure.
    for (fetch::Failure failure : {fetch::Failure::TimeLimit, fetch::Failure::Closed,
                                   fetch::Failure::CutOff, fetch::Failure::Network})
        QCOMPARE(update::judge(fetch::Result{failure, QStringLiteral("x"), 200, "V3"}),
                 update::Outcome::Failed);
}

void TestUpdateCheck::newerText() {
    // The tag goes into the message exactly as given, including its CRLF.
    QCOMPARE(update::newerText(QStringLiteral("V3\r\n")).toUtf8(),
             QByteArray("发现最新版本![V3\r\n]\r\n \r\n确定后自动打开更新地址!"));
}

void TestUpdateCheck::addresses() {
    // These variables stay set for the rest of the process.
    qputenv("VANTOR_UPDATE_HOST", "127.0.0.1:8123");
    qputenv("VANTOR_FORUM_URL", "http://localhost:8124/");
    const hosts::Hosts read = hosts::fromEnvironment();
    QCOMPARE(update::address(read), "http://127.0.0.1:8123/zivuvizorov/vantor/jc.txt");
    QCOMPARE(update::downloadPage(read), "http://localhost:8124/thread-6463-1-1.html");
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
