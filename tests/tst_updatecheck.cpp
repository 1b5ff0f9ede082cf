#include "net/Fetch.h"
#include "shell/UpdateCheck.h"

#include <QTest>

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

void TestUpdateCheck::judge_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<update::Outcome>("outcome");
    using update::Outcome;
    QTest::newRow("this version") << 200 << "V2" << Outcome::Current;
    QTest::newRow("other 2xx status") << 203 << "V2" << Outcome::Current;
    QTest::newRow("newer") << 200 << "V3" << Outcome::Newer;
    QTest::newRow("CR LF after the tag") << 200 << "V2\r\n" << Outcome::Newer;
    QTest::newRow("LF after the tag") << 200 << "V2\n" << Outcome::Newer;
    QTest::newRow("space before the tag") << 200 << " V2" << Outcome::Newer;
    QTest::newRow("lower case") << 200 << "v2" << Outcome::Newer;
    QTest::newRow("html page") << 200 << "<html>V2</html>" << Outcome::Newer;
    QTest::newRow("empty file") << 200 << "" << Outcome::Failed;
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
    QCOMPARE(update::newerText(QStringLiteral("V3\r\n")).toUtf8(),
             QByteArray("发现最新版本![V3\r\n]\r\n \r\n确定后自动打开更新地址!"));
}

void TestUpdateCheck::addresses() {
    qputenv("VANTOR_UPDATE_HOST", "127.0.0.1:8123");
    qputenv("VANTOR_FORUM_URL", "http://localhost:8124/");
    QCOMPARE(update::address(), "http://127.0.0.1:8123/zivuvizorov/vantor/jc.txt");
    QCOMPARE(update::downloadPage(), "http://localhost:8124/thread-6463-1-1.html");
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
