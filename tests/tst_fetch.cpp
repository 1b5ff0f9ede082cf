#include "net/Fetch.h"
#include "net/FetchError.h"
#include "net/Inet.h"
#include "tools/SampleMarket.h"

#include <QStringEncoder>
#include <QTest>

using namespace std::chrono_literals;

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

private:
    QString url(const QString& target) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target);
    }

    SampleMarket market;
    quint16 port = 0;
};

void TestFetch::initTestCase() {
    port = market.start();
    QVERIFY(port != 0);
}

void TestFetch::cleanup() {
    fetch::setTimeLimit(60s);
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
    QTest::newRow("header beats meta")
        << QByteArray("<meta charset=\"gbk\">") + chinese.toUtf8()
        << QByteArray("text/html;charset=utf-8") << "<meta charset=\"gbk\">" + chinese;
    QTest::newRow("meta charset") << QByteArray("<head><META charset=gbk>") + gbk(chinese)
                                  << QByteArray("text/html")
                                  << "<head><META charset=gbk>" + chinese;
    QTest::newRow("meta content")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />") +
               gbk(chinese)
        << QByteArray()
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />" + chinese;
    QTest::newRow("valid utf-8") << chinese.toUtf8() << QByteArray("text/html") << chinese;
    QTest::newRow("otherwise gb18030") << gbk(chinese) << QByteArray() << chinese;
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

void TestFetch::decodesServedPages() {
    QFETCH(QString, target);
    const fetch::Reply reply = fetch::get(url(target), {}, fetch::Wait::EventsFlow);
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
    const fetch::Reply reply = fetch::get(url(path), {}, fetch::Wait::EventsFlow);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body, body);

    Inet inet;
    const Inet::Reply blocking = inet.get(url(path));
    QCOMPARE(blocking.status, status);
    QCOMPARE(inet.OpenURL(url(path)), body);
}

void TestFetch::redirectFollowed() {
    const QString target = QString::fromLatin1(QUrl::toPercentEncoding(url("/utf8")));
    const fetch::Reply reply =
        fetch::get(url("/redirect?to=" + target), {}, fetch::Wait::UserInputBlocked);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, SampleMarket::sampleText());
    QCOMPARE(market.requests.last().target, "/utf8");
}

void TestFetch::headersSent() {
    fetch::get(url("/utf8"), {{"If-Modified-Since", "0"}}, fetch::Wait::EventsFlow);
    QCOMPARE(market.requests.last().header("If-Modified-Since"), "0");
    Inet inet;
    inet.get(url("/utf8"));
    QCOMPARE(market.requests.last().header("If-Modified-Since"), QByteArray());
}

void TestFetch::failures_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("never answered") << url("/silent");
    QTest::newRow("closed mid-body") << url("/cut");
    QTest::newRow("body over 64 MiB") << url("/huge");
    QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/");
    QTest::newRow("not a web address") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("no address") << QString();
}

void TestFetch::failures() {
    QFETCH(QString, address);
    fetch::setTimeLimit(500ms);
    QVERIFY_THROWS_EXCEPTION(FetchError, fetch::get(address, {}, fetch::Wait::EventsFlow));
    Inet inet;
    QVERIFY_THROWS_EXCEPTION(FetchError, inet.get(address));
}

QTEST_GUILESS_MAIN(TestFetch)
#include "tst_fetch.moc"
