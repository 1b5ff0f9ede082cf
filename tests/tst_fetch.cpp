#include "net/Fetch.h"
#include "net/Hosts.h"
#include "tools/SampleMarket.h"

#include <QPointer>
#include <QStringEncoder>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

// Registering Failure lets it serve as a QTest data column in failures_data.
Q_DECLARE_METATYPE(fetch::Failure)

// The page fetcher against the sample marketplace, and body decoding.
class TestFetch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void decodeBody_data();
    void decodeBody();
    void decodesServedPages_data();
    void decodesServedPages();
    void errorPageGivesItsBody_data();
    void errorPageGivesItsBody();
    void redirectFollowed();
    void headersSent();
    void failures_data();
    void failures();
    void finishesOnceAfterReturn();
    void cancelSilences();
    void abortAllCutsOff();
    void fetcherGoneCutsOff();
    void fetchersKeepApart();
    void sessionStaysInScope();
    void cookiesOnlyFromSessionHosts();
    void loginPageNotFollowed_data();
    void loginPageNotFollowed();

private:
    // Runs one fetch to its end.
    static fetch::Result fetchNow(fetch::Fetcher& through, const fetch::Request& request) {
        std::optional<fetch::Result> result;
        fetch::Reply* reply = through.get(request);
        // The reply is the context object, so the connection ends with the reply.
        QObject::connect(reply, &fetch::Reply::finished, reply,
                         [&](const fetch::Result& r) { result = r; });
        // If no finished arrives in 10 seconds, a Network failure with a test reason is returned,
        // so the comparisons fail instead of the test waiting forever.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10'000))
            return {fetch::Failure::Network, QStringLiteral("test: no end in time"), 0, {}};
        return *result;
    }
    fetch::Result fetchNow(const QString& address, const fetch::Headers& headers = {}) {
        return fetchNow(fetcher, {address, headers});
    }
    QString url(const QString& target) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target);
    }

    // The marketplace itself is out of this fetcher's hosts.
    hosts::Hosts marketHosts() const {
        hosts::Hosts out;
        // Only taobao is set; every other host keeps the default of hosts::Hosts.
        out.taobao = QStringLiteral("127.0.0.1:%1").arg(port);
        return out;
    }

    SampleMarket market;
    quint16 port = 0;
    // Built with default hosts, whose taobao is item.taobao.com, so this fetcher never treats the
    // loopback server as its marketplace.
    fetch::Fetcher fetcher{hosts::Hosts{}};
};

void TestFetch::initTestCase() {
    // A port of 0 counts as a failed start and stops the whole test case.
    port = market.start();
    QVERIFY(port != 0);
}

void TestFetch::cleanup() {
    // Tests shorten the shared fetcher's limit; putting back 60 seconds keeps it from carrying
    // into the next test, and fetchersKeepApart expects this value.
    fetcher.setTimeLimit(60s);
}

static QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

void TestFetch::decodeBody_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QString chinese = QStringLiteral("纯棉T恤-淘宝网");
    QTest::newRow("header charset")
        << gbk(chinese) << QByteArray("text/html; charset=GBK") << chinese;
    QTest::newRow("quoted header charset")
        << gbk(chinese) << QByteArray("text/html;charset=\"gb2312\"") << chinese;
    // A charset in the Content-Type header wins: the body is read as UTF-8 even though its meta
    // tag names gbk.
    QTest::newRow("header beats meta")
        << QByteArray("<meta charset=\"gbk\">") + chinese.toUtf8()
        << QByteArray("text/html;charset=utf-8") << "<meta charset=\"gbk\">" + chinese;
    QTest::newRow("meta charset") << QByteArray("<head><META charset=gbk>") + gbk(chinese)
                                  << QByteArray("text/html")
                                  << "<head><META charset=gbk>" + chinese;
    // With no Content-Type at all, the charset is found inside the content attribute of an
    // http-equiv meta tag.
    QTest::newRow("meta content")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />") +
               gbk(chinese)
        << QByteArray()
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />" + chinese;
    QTest::newRow("valid utf-8") << chinese.toUtf8() << QByteArray("text/html") << chinese;
    // GBK bytes with no charset anywhere are not valid UTF-8, so the fallback GB18030, which
    // covers GBK, reads them.
    QTest::newRow("otherwise gb18030") << gbk(chinese) << QByteArray() << chinese;
    // An unrecognised header charset is ignored and decoding goes on to the later rules, here
    // valid UTF-8.
    QTest::newRow("unknown charset falls through")
        << chinese.toUtf8() << QByteArray("text/html; charset=x-none") << chinese;
    QTest::newRow("empty") << QByteArray() << QByteArray("text/html") << QString();
}

void TestFetch::decodeBody() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(fetch::decodeBody(body, contentType), text);
}

void TestFetch::decodesServedPages_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("gbk") << "/gbk";
    QTest::newRow("utf-8") << "/utf8";
}

// Both targets serve the same sampleText in different encodings, so each must decode to that same
// text.
void TestFetch::decodesServedPages() {
    QFETCH(QString, target);
    const fetch::Result reply = fetchNow(url(target));
    QVERIFY(reply.isPage());
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, SampleMarket::sampleText());
}

void TestFetch::errorPageGivesItsBody_data() {
    QTest::addColumn<int>("status");
    // Qt files these statuses under different error kinds; every one is still a page.
    for (int status : {400, 401, 403, 404, 407, 410, 418, 429, 500, 502, 503})
        QTest::addRow("%d", status) << status;
}

void TestFetch::errorPageGivesItsBody() {
    QFETCH(int, status);
    const QString path = QStringLiteral("/status/%1").arg(status);
    const QString body = QStringLiteral("error page %1").arg(status);
    const fetch::Result reply = fetchNow(url(path));
    // A non-2xx answer with a body is still a page, carrying its status and body rather than a
    // failure.
    QVERIFY(reply.isPage());
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body, body);
}

void TestFetch::redirectFollowed() {
    // The target is percent-encoded to survive inside the query; the last recorded request being
    // /utf8 shows the redirect was followed.
    const QString target = QString::fromLatin1(QUrl::toPercentEncoding(url("/utf8")));
    const fetch::Result reply = fetchNow(url("/redirect?to=" + target));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, SampleMarket::sampleText());
    QCOMPARE(market.requests.last().target, "/utf8");
}

void TestFetch::headersSent() {
    // A caller header reaches the server; without one the recorded header is empty, so the fetcher
    // adds no If-Modified-Since of its own.
    fetchNow(url("/utf8"), {{"If-Modified-Since", "0"}});
    QCOMPARE(market.requests.last().header("If-Modified-Since"), "0");
    fetchNow(url("/utf8"));
    QCOMPARE(market.requests.last().header("If-Modified-Since"), QByteArray());
}

void TestFetch::failures_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<fetch::Failure>("failure");
    QTest::addColumn<QString>("reason");
    using F = fetch::Failure;
    // /silent never answers, so only the time limit ends it; reasons are checked as prefixes, so
    // more detail may follow them.
    QTest::newRow("never answered") << url("/silent") << F::TimeLimit << "no complete answer";
    QTest::newRow("closed mid-body") << url("/cut") << F::Closed << "connection closed";
    QTest::newRow("body over 64 MiB") << url("/huge") << F::TooLarge << "body too large";
    QTest::newRow("too many redirects") << url("/loop") << F::RefusedRedirect << "redirect";
    // Port 1 on loopback has no listener, giving a plain network failure.
    QTest::newRow("nobody listening")
        << QStringLiteral("http://127.0.0.1:1/") << F::Network << "transfer failed";
    // Both a non-http scheme and an empty address are refused as not web addresses.
    QTest::newRow("not a web address")
        << QStringLiteral("file:///etc/hostname") << F::NotWebAddress << "not a web address";
    QTest::newRow("no address") << QString() << F::NotWebAddress << "not a web address";
}

void TestFetch::failures() {
    QFETCH(QString, address);
    QFETCH(fetch::Failure, failure);
    QFETCH(QString, reason);
    // Time enough to follow every redirect of the loop.
    fetcher.setTimeLimit(failure == fetch::Failure::TimeLimit ? 500ms : 5s);
    const fetch::Result result = fetchNow(address);
    QCOMPARE(result.failure, failure);
    QVERIFY2(result.reason.startsWith(reason), qPrintable(result.reason));
    // Every failure leaves the body empty.
    QCOMPARE(result.body, QString());
}

void TestFetch::finishesOnceAfterReturn() {
    // Also a refused address reports after get() has returned, so a caller can connect first.
    for (const QString& address : {url("/utf8"), QStringLiteral("ftp://x/")}) {
        int ends = 0;
        QPointer<fetch::Reply> reply = fetcher.get({address, {}});
        connect(reply, &fetch::Reply::finished, this, [&] { ++ends; });
        // Still 0 right after get(), so finished is never emitted inside the call itself.
        QCOMPARE(ends, 0);
        QTRY_COMPARE(ends, 1);
        // The reply goes by itself.
        QTRY_VERIFY(reply.isNull());
        // Still 1 after the reply is gone, so finished came exactly once.
        QCOMPARE(ends, 1);
    }
}

void TestFetch::cancelSilences() {
    int ends = 0;
    QPointer<fetch::Reply> reply = fetcher.get({url("/silent"), {}});
    connect(reply, &fetch::Reply::finished, this, [&] { ++ends; });
    // Waiting until the server saw the request makes cancel act on a transfer in flight.
    QTRY_VERIFY(market.requests.last().target == u"/silent");
    reply->cancel();
    QTRY_VERIFY(reply.isNull());
    // A short limit and a longer wait show that no late time-limit end arrives for the cancelled
    // transfer.
    fetcher.setTimeLimit(100ms);
    QTest::qWait(200);
    QCOMPARE(ends, 0);
}

void TestFetch::abortAllCutsOff() {
    std::optional<fetch::Result> result;
    fetch::Reply* reply = fetcher.get({url("/silent"), {}});
    connect(reply, &fetch::Reply::finished, this, [&](const fetch::Result& r) { result = r; });
    QTRY_VERIFY(market.requests.last().target == u"/silent");
    fetcher.abortAll();
    QTRY_VERIFY(result.has_value());
    // abortAll ends the transfer with CutOff and an empty body.
    QCOMPARE(result->failure, fetch::Failure::CutOff);
    QCOMPARE(result->body, QString());
}

void TestFetch::fetcherGoneCutsOff() {
    // As at the end of the program: no transfer outlives the fetcher and its network manager.
    std::optional<fetch::Result> result;
    QPointer<fetch::Reply> reply;
    {
        fetch::Fetcher ending(hosts::Hosts{});
        reply = ending.get({url("/silent"), {}});
        connect(reply, &fetch::Reply::finished, this, [&](const fetch::Result& r) { result = r; });
        // The emptiness check guards last() in case the request has not arrived yet.
        QTRY_VERIFY(!market.requests.isEmpty() && market.requests.last().target == u"/silent");
    }
    // Checked without waiting: destroying the fetcher emits finished with CutOff and removes the
    // reply before the scope is left.
    QVERIFY(result.has_value());
    QCOMPARE(result->failure, fetch::Failure::CutOff);
    QVERIFY(reply.isNull());
}

void TestFetch::fetchersKeepApart() {
    fetch::Fetcher standIn(marketHosts());
    QCOMPARE(standIn.hosts().taobao, marketHosts().taobao);
    QCOMPARE(fetcher.hosts().taobao, "item.taobao.com");

    // The session goes where the hosts of the fetcher that sends it allow.
    market.requests.clear();
    // The third Request member carries the session cookie; the X-Fetcher header tells the two
    // fetchers' requests apart at the server.
    QVERIFY(fetchNow(standIn, {url("/utf8"), {{"X-Fetcher", "stand-in"}}, "t=secret"}).isPage());
    QVERIFY(fetchNow(fetcher, {url("/utf8"), {{"X-Fetcher", "plain"}}, "t=secret"}).isPage());
    int judged = 0;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.header("X-Fetcher") == "stand-in") {
            QCOMPARE(r.header("Cookie"), "t=secret");
            ++judged;
        } else if (r.header("X-Fetcher") == "plain") {
            QCOMPARE(r.header("Cookie"), QByteArray());
            ++judged;
        }
    }
    // At least two, since a request may be sent twice, and every copy is checked.
    QVERIFY(judged >= 2);

    // A time limit and an abort reach the transfers of their own fetcher only.
    standIn.setTimeLimit(100ms);
    std::optional<fetch::Result> fromStandIn, fromPlain;
    connect(fetcher.get({url("/silent"), {}}), &fetch::Reply::finished, this,
            [&](const fetch::Result& r) { fromPlain = r; });
    connect(standIn.get({url("/silent"), {}}), &fetch::Reply::finished, this,
            [&](const fetch::Result& r) { fromStandIn = r; });
    QTRY_VERIFY(fromStandIn.has_value());
    QCOMPARE(fromStandIn->failure, fetch::Failure::TimeLimit);
    QCOMPARE(fetcher.timeLimit(), 60s);
    fromStandIn.reset();
    connect(standIn.get({url("/silent"), {}}), &fetch::Reply::finished, this,
            [&](const fetch::Result& r) { fromStandIn = r; });
    standIn.abortAll();
    // Read right after abortAll with no wait, so the CutOff end is delivered during the call.
    QCOMPARE(fromStandIn->failure, fetch::Failure::CutOff);
    // The plain fetcher's transfer is still open and ends only on its own fetcher's abortAll.
    QVERIFY(!fromPlain.has_value());
    fetcher.abortAll();
    QVERIFY(fromPlain.has_value());
    QCOMPARE(fromPlain->failure, fetch::Failure::CutOff);
}

void TestFetch::sessionStaysInScope() {
    // 127.0.0.1 with this port is a marketplace host for the test; localhost is another host.
    fetch::Fetcher standIn(marketHosts());
    const QString elsewhere = QStringLiteral("http://localhost:%1/utf8").arg(port);
    market.requests.clear();
    std::optional<fetch::Result> result;
    // The redirect leaves the marketplace host for localhost on the same port, which the fetcher
    // counts as a different host.
    fetch::Reply* redirected =
        standIn.get({url("/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(elsewhere))),
                     {},
                     "t=secret"});
    connect(redirected, &fetch::Reply::finished, this, [&](const fetch::Result& r) { result = r; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->isPage());
    // Qt may send a request twice when a kept connection turns out closed, and a request of an
    // earlier test may still come in: each request is judged by where it went.
    int followed = 0;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target.startsWith(u"/redirect")) {
            QCOMPARE(r.header("Cookie"), "t=secret");
        } else if (r.target == u"/utf8") {
            // Followed, but without the session.
            QCOMPARE(r.header("Cookie"), QByteArray());
            ++followed;
        }
    }
    QVERIFY(followed > 0);
    // No session for any other address, whatever the caller gives.
    market.requests.clear();
    std::optional<fetch::Result> plain;
    // The shared fetcher has no marketplace host here, so the given cookie is never sent.
    fetch::Reply* reply = fetcher.get({url("/utf8"), {}, "t=secret"});
    connect(reply, &fetch::Reply::finished, this, [&](const fetch::Result& r) { plain = r; });
    QTRY_VERIFY(plain.has_value());
    QVERIFY(!market.requests.isEmpty());
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target == u"/utf8")
            QCOMPARE(r.header("Cookie"), QByteArray());
    }
}

void TestFetch::cookiesOnlyFromSessionHosts() {
    // The rating API sets its token cookies on a request without one.
    const QString api =
        url(QStringLiteral("/h5/mtop.taobao.rate.detaillist.get/6.0/?appKey=12574478"
                           "&api=mtop.taobao.rate.detaillist.get&v=6.0"));
    fetch::Fetcher standIn(marketHosts());
    const fetch::Result fromMarket = fetchNow(standIn, {api, {}});
    QVERIFY(fromMarket.isPage());
    QStringList names;
    for (const auto& [name, value] : fromMarket.cookies) {
        names << name;
        QVERIFY(!value.isEmpty());
    }
    QCOMPARE(names, QStringList({"_m_h5_tk", "_m_h5_tk_enc"}));
    // The same answer from a host the session may not go to brings none.
    const fetch::Result fromElsewhere = fetchNow(api);
    QVERIFY(fromElsewhere.isPage());
    QVERIFY(fromElsewhere.body.contains(u"FAIL_SYS_TOKEN_EMPTY"));
    QVERIFY(fromElsewhere.cookies.isEmpty());
}

void TestFetch::loginPageNotFollowed_data() {
    QTest::addColumn<QByteArray>("cookie");
    QTest::newRow("no session") << QByteArray();
    QTest::newRow("a session") << QByteArray("t=secret");
}

void TestFetch::loginPageNotFollowed() {
    QFETCH(QByteArray, cookie);
    fetch::Fetcher standIn(marketHosts());
    // A redirect from the marketplace host to the https login page ends as LoginRequired, whether
    // or not a session cookie was given.
    const QString login = QStringLiteral("https://login.taobao.com/member/login.jhtml");
    std::optional<fetch::Result> result;
    fetch::Reply* reply = standIn.get(
        {url("/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(login))), {}, cookie});
    connect(reply, &fetch::Reply::finished, this, [&](const fetch::Result& r) { result = r; });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->failure, fetch::Failure::LoginRequired);
}

// Creates a QCoreApplication, which the event loop and the network transfers need.
QTEST_GUILESS_MAIN(TestFetch)
#include "tst_fetch.moc"
