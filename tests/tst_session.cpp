/*
 * Checks the session functions against tables of inputs. They read pasted cookie text or a
 * cookies.txt export into one header and its domain list, decide which addresses may carry that
 * header under a set of host overrides, move marketplace addresses to https, recognise login
 * pages, and merge single cookies into a header. The last test takes SessionStore through save,
 * info, load and clear on a file in Qt's test-mode paths, and watches each step through its
 * signals. initTestCase must run first because it fixes where settings and files live and removes
 * anything left from an earlier run.
 */
#include "app/SessionStore.h"
#include "net/Hosts.h"
#include "net/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// The shopper's session: reading it, where it may go, and where it is kept.
class TestSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fromText_data();
    void fromText();
    void scope_data();
    void scope();
    void secured_data();
    void secured();
    void loginPage();
    void withCookies_data();
    void withCookies();
    void privateFile();
};

// Runs once before any test. Test mode moves QStandardPaths to separate locations, and the
// organisation and application names decide which QSettings store and which paths are used, so
// they are set before either is touched.
void TestSession::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_session"));
    // Set before any SessionStore exists; privateFile expects the store to report
    // Place::PrivateFile for both the save and info().
    qputenv("VANTOR_SESSION_STORE", "file");
    // Clearing settings and deleting the file leave no earlier session behind, so the single saved
    // signal and the PrivateFile place that privateFile sees come from its own save.
    QSettings().clear();
    QFile::remove(SessionStore::filePath());
}

// The accepted forms are a bare header value, one with a Cookie: prefix in any letter case with
// blanks or a trailing line break around it, and a Netscape cookies.txt export.
void TestSession::fromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cookie"); // empty: nothing usable
    QTest::addColumn<QStringList>("domains");
    const QStringList both = {"taobao.com", "tmall.com"};
    QTest::newRow("header value") << "t=abc; _tb_token_=x1"
                                  << "t=abc; _tb_token_=x1" << both;
    QTest::newRow("with Cookie:") << "Cookie: t=abc; cna=z\r\n"
                                  << "t=abc; cna=z" << both;
    QTest::newRow("lower case, blanks") << "  cookie:t=abc  "
                                        << "t=abc" << both;
    // Only lines for a marketplace domain or one of its subdomains are kept, #HttpOnly_ lines
    // included and the comment line skipped. .example.com and .nottaobao.com drop out, so a suffix
    // must match on a dot boundary. Pairs keep file order: t, sid, cna.
    QTest::newRow("cookies.txt") << "# Netscape HTTP Cookie File\n"
                                    ".taobao.com\tTRUE\t/\tTRUE\t1900000000\tt\tabc\n"
                                    "#HttpOnly_.tmall.com\tTRUE\t/\tTRUE\t1900000000\tsid\ts1\n"
                                    "www.taobao.com\tFALSE\t/\tFALSE\t0\tcna\tz\n"
                                    ".example.com\tTRUE\t/\tFALSE\t0\tother\tno\n"
                                    ".nottaobao.com\tTRUE\t/\tFALSE\t0\tfake\tno\n"
                                 << "t=abc; sid=s1; cna=z" << both;
    // The domain list names only the marketplaces that kept lines actually name, so a file with
    // only the second marketplace's lines yields just that one.
    QTest::newRow("cookies.txt, one marketplace") << ".tmall.com\tTRUE\t/\tTRUE\t0\tsid\ts1\n"
                                                  << "sid=s1" << QStringList{"tmall.com"};
    QTest::newRow("cookies.txt, other sites only") << ".example.com\tTRUE\t/\tFALSE\t0\tother\tno\n"
                                                   << "" << QStringList();
    // Two lines of bare pairs are not one header, so the text is rejected rather than joined.
    QTest::newRow("two lines") << "t=abc\nx=y"
                               << "" << QStringList();
    QTest::newRow("no pair") << "Cookie:"
                             << "" << QStringList();
    QTest::newRow("empty") << ""
                           << "" << QStringList();
}

void TestSession::fromText() {
    QFETCH(QString, text);
    QFETCH(QString, cookie);
    QFETCH(QStringList, domains);
    const std::optional<session::Session> read = session::fromText(text);
    QCOMPARE(read.has_value(), !cookie.isEmpty());
    if (read) {
        QCOMPARE(read->cookie, cookie);
        QCOMPARE(read->domains, domains);
    }
}

// Pairs each address with whether the session may be sent there, under the host overrides set in
// scope().
void TestSession::scope_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("carries");
    QTest::newRow("https item page") << "https://item.taobao.com/item.htm?id=1" << true;
    QTest::newRow("https rating host") << "https://rate.taobao.com/detail_rate.htm" << true;
    QTest::newRow("https tmall") << "https://detail.tmall.com/item.htm?id=1" << true;
    // Real marketplace hosts carry the session only over https.
    QTest::newRow("plain http to a marketplace") << "http://item.taobao.com/item.htm" << false;
    // Only the host is matched. A marketplace name in the path, in front of another domain, or at
    // the end of a longer label does not count.
    QTest::newRow("another domain") << "https://example.com/taobao.com" << false;
    QTest::newRow("a look-alike") << "https://taobao.com.example.com/" << false;
    QTest::newRow("a suffix look-alike") << "https://nottaobao.com/" << false;
    QTest::newRow("the update server")
        << "http://dl.mavro-soft.com/zivuvizorov/vantor/jc.txt" << false;
    // Overridden hosts match host and port together, ignore letter case in the host, and may use
    // plain http. The same address on another port is refused.
    QTest::newRow("a host set for tests") << "http://127.0.0.1:8080/item.htm" << true;
    QTest::newRow("same address, other port") << "http://127.0.0.1:8081/item.htm" << false;
    QTest::newRow("the rating host set for tests") << "http://LOCALHOST:8090/x" << true;
    QTest::newRow("https rating API") << "https://h5api.m.taobao.com/h5/x/6.0/" << true;
    QTest::newRow("plain http to the rating API") << "http://h5api.m.taobao.com/h5/x/6.0/" << false;
    QTest::newRow("the rating API host set for tests") << "http://127.0.0.2:8070/h5/" << true;
    QTest::newRow("not a web address") << "file:///etc/passwd" << false;
}

void TestSession::scope() {
    QFETCH(QString, address);
    QFETCH(bool, carries);
    // Stand-ins for the Taobao, rating and rating API hosts; Tmall keeps its own.
    hosts::Hosts standIns;
    standIns.taobao = QStringLiteral("127.0.0.1:8080");
    standIns.rate = QStringLiteral("localhost:8090");
    standIns.api = QStringLiteral("127.0.0.2:8070");
    // Only three fields are overridden here. The "https tmall" row still carries, so fields left
    // unset keep their own hosts.
    QCOMPARE(session::mayCarry(QUrl(address), standIns), carries);
}

void TestSession::secured_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("secured");
    QTest::newRow("taobao item") << "http://item.taobao.com/item.htm?id=1&x=%E4"
                                 << "https://item.taobao.com/item.htm?id=1&x=%E4";
    QTest::newRow("rating address") << "http://rate.taobao.com//detail_rate.htm?a=1"
                                    << "https://rate.taobao.com//detail_rate.htm?a=1";
    QTest::newRow("already https") << "https://detail.tmall.com/item.htm"
                                   << "https://detail.tmall.com/item.htm";
    QTest::newRow("a host set for tests keeps its scheme") << "http://127.0.0.1:8080/item.htm"
                                                           << "http://127.0.0.1:8080/item.htm";
    QTest::newRow("another site") << "http://example.com/"
                                  << "http://example.com/";
}

void TestSession::secured() {
    QFETCH(QString, address);
    QFETCH(QString, secured);
    QCOMPARE(session::secured(address), secured);
}

// A login page is known by its host, in any letter case, and not by a path that contains "login".
void TestSession::loginPage() {
    QVERIFY(session::isLoginPage(QUrl("https://login.taobao.com/member/login.jhtml?x=1")));
    QVERIFY(session::isLoginPage(QUrl("https://LOGIN.tmall.com/")));
    QVERIFY(!session::isLoginPage(QUrl("https://item.taobao.com/login")));
}

// Follows one session through the store: save, inspect without the secret, load, clear, then load
// again.
void TestSession::privateFile() {
    SessionStore store;
    QSignalSpy saved(&store, &SessionStore::saved);
    store.save({QStringLiteral("t=secret-value"), {QStringLiteral("taobao.com")}});
    QCOMPARE(saved.size(), 1);
    // The saved signal carries where the session went as its first argument.
    QCOMPARE(saved[0][0].value<SessionStore::Place>(), SessionStore::Place::PrivateFile);
    QFile file(SessionStore::filePath());
    QVERIFY(file.exists());
#ifdef Q_OS_UNIX
    QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    // What is known without the secret.
    const SessionStore::Info info = SessionStore::info();
    QCOMPARE(info.place, SessionStore::Place::PrivateFile);
    QCOMPARE(info.domains, QStringList{"taobao.com"});
    QVERIFY(info.since.isValid());

    QSignalSpy loaded(&store, &SessionStore::loaded);
    store.load();
    // load answers through the loaded signal, so QTRY_COMPARE runs the event loop until it arrives
    // instead of expecting it at once.
    QTRY_COMPARE(loaded.size(), 1);
    const auto read = loaded[0][0].value<std::optional<session::Session>>();
    QVERIFY(read);
    QCOMPARE(read->cookie, "t=secret-value");

    QSignalSpy cleared(&store, &SessionStore::cleared);
    store.clear();
    QTRY_COMPARE(cleared.size(), 1);
    QVERIFY(!file.exists());
    QCOMPARE(SessionStore::info().place, SessionStore::Place::None);
    // After clear, load still answers with loaded, but its optional holds no session.
    store.load();
    QTRY_COMPARE(loaded.size(), 2);
    QVERIFY(!loaded[1][0].value<std::optional<session::Session>>());
}

// An existing pair with exactly this name is replaced where it stands, and otherwise the pair goes
// last. The header is rebuilt with "; " separators, so "a=1;_m_h5_tk" comes back spaced. A value
// with a semicolon or line break, a name with an equals sign, or an empty name is dropped, and the
// header is left as it was.
void TestSession::withCookies_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("out");
    QTest::newRow("added last") << "a=1; b=2"
                                << "_m_h5_tk"
                                << "t_9"
                                << "a=1; b=2; _m_h5_tk=t_9";
    QTest::newRow("replaced in place") << "a=1;_m_h5_tk=old_1; b=2"
                                       << "_m_h5_tk"
                                       << "new_2"
                                       << "a=1; _m_h5_tk=new_2; b=2";
    QTest::newRow("a longer name is another cookie") << "_m_h5_tk_enc=e; a=1"
                                                     << "_m_h5_tk"
                                                     << "t"
                                                     << "_m_h5_tk_enc=e; a=1; _m_h5_tk=t";
    // An empty header gains the pair with no leading separator.
    QTest::newRow("into an empty session") << ""
                                           << "_m_h5_tk"
                                           << "t"
                                           << "_m_h5_tk=t";
    QTest::newRow("a semicolon in the value") << "a=1"
                                              << "_m_h5_tk"
                                              << "t; admin=1"
                                              << "a=1";
    QTest::newRow("a line break in the value") << "a=1"
                                               << "_m_h5_tk"
                                               << "t\r\nX: y"
                                               << "a=1";
    QTest::newRow("an equals sign in the name") << "a=1"
                                                << "a=b"
                                                << "t"
                                                << "a=1";
    QTest::newRow("an empty name") << "a=1"
                                   << ""
                                   << "t"
                                   << "a=1";
}

void TestSession::withCookies() {
    QFETCH(QString, header);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, out);
    QCOMPARE(session::withCookies(header, {{name, value}}), out);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
