/*
 * Runs whole collections through Form1 against SampleMarket, a local HTTP server whose items can
 * be set to fail in given ways, and checks the requests it received, the message boxes, the labels
 * and the counters. initTestCase points the program at the markets through environment variables
 * and registers the faulty items by id. init gives each test a fresh window with enabled inputs
 * and empty request logs. runLink clicks Command1 and waits for the run to give the input back;
 * checkStopped or direct comparisons then read the result. A second market serves the item host
 * over https.
 */
#include "net/Fetch.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tools/SampleMarket.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace std::chrono_literals;
using Fault = SampleItem::Fault;

// Whole collection runs through the main window against the sample marketplace.
class TestForm1Run : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void runs_data();
    void runs();
    void sameItemTwice();
    void titleCarriedIntoUntitledPage();
    void linkChecks_data();
    void linkChecks();
    void faults_data();
    void faults();
    void errorPagesReadAsPages_data();
    void errorPagesReadAsPages();
    void oversizedBodies_data();
    void oversizedBodies();
    void undecodableBodies_data();
    void undecodableBodies();
    void httpsItemPage_data();
    void httpsItemPage();
    void outsideTextStaysInQuery_data();
    void outsideTextStaysInQuery();
    void clickHandledWhileGetBodyWaits();
    void getBodyReturnsErrorPage();

private:
    // The item id sits between two other query parameters.
    QString link(const QString& host, const QString& id) const {
        return QStringLiteral("http://%1/item.htm?spm=a1z10&id=%2&ns=1").arg(host, id);
    }
    // Clicks Command1 and waits until the run has given the input back.
    void runLink(const QString& text, int waitMs = 5000);
    // The run ended with a warning box, the window reset and the input enabled.
    void checkStopped(const QString& message, const QString& status);
    // Six labels; the seventh used in the harvest tests is left out here.
    QStringList labels() const;
    QStringList targets(const QString& path) const;

    // Serves item pages for both host names and every rating page.
    SampleMarket market;
    SampleMarket tlsMarket; // the item host over https
    QString taobaoHost, tmallHost, tlsHost;
    std::unique_ptr<Form1> w;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

// Reset texts in labels() order.
static const QStringList kResetLabels = {"商品名称:NONE", "采集范围:NONE", "淘宝用户:NONE",
                                         "好评数:NONE",   "中评数:NONE",   "差评数:NONE"};

// Every faulty item shares seller id 77 and one title; only the id, the site and the two fault
// kinds differ.
static SampleItem faulty(const QString& id, bool tmall, Fault item, Fault rating) {
    SampleItem out;
    out.id = id;
    out.tmall = tmall;
    out.sellerId = QStringLiteral("77");
    out.title = QStringLiteral("故障商品");
    out.itemFault = item;
    out.ratingFault = rating;
    return out;
}

void TestForm1Run::initTestCase() {
    // A zero port means the server did not start.
    const quint16 port = market.start();
    QVERIFY(port != 0);
    taobaoHost = QStringLiteral("127.0.0.1:%1").arg(port);
    tmallHost = QStringLiteral("localhost:%1").arg(port);
    // Set before the first window is built; the rating host is the Taobao one, so rating requests
    // for both sites reach the plain market.
    qputenv("VANTOR_TAOBAO_HOST", taobaoHost.toUtf8());
    qputenv("VANTOR_TMALL_HOST", tmallHost.toUtf8());
    qputenv("VANTOR_RATE_HOST", taobaoHost.toUtf8());
    // Each id selects one fault; the _data functions below refer to these items by id.
    market.addItem(faulty("610000000001", false, Fault::NeverAnswer, Fault::None));
    market.addItem(faulty("610000000002", false, Fault::CloseMidBody, Fault::None));
    market.addItem(faulty("610000000003", false, Fault::Empty, Fault::None));
    market.addItem(faulty("610000000004", false, Fault::None, Fault::Empty));
    market.addItem(faulty("610000000005", false, Fault::None, Fault::NeverAnswer));
    market.addItem(faulty("610000000006", false, Fault::None, Fault::Refusal));
    market.addItem(faulty("610000000007", true, Fault::NeverAnswer, Fault::None));
    market.addItem(faulty("610000000008", true, Fault::None, Fault::Refusal));
    market.addItem(faulty("610000000009", false, Fault::None, Fault::Hold));
    market.addItem(faulty("610000000010", false, Fault::RedirectLoop, Fault::None));
    market.addItem(faulty("610000000011", false, Fault::None, Fault::RedirectLoop));
    market.addItem(faulty("610000000012", false, Fault::ErrorStatus, Fault::None));
    market.addItem(faulty("610000000013", false, Fault::None, Fault::ErrorStatus));
    market.addItem(faulty("610000000014", false, Fault::HugeLength, Fault::None));
    market.addItem(faulty("610000000015", false, Fault::HugeStream, Fault::None));
    market.addItem(faulty("610000000016", false, Fault::None, Fault::HugeStream));
    market.addItem(faulty("610000000017", true, Fault::HugeStream, Fault::None));
    market.addItem(faulty("610000000018", false, Fault::BadCharset, Fault::None));
    market.addItem(faulty("610000000019", true, Fault::None, Fault::BadCharset));
    // One second keeps never-answering items from slowing the suite; oversizedBodies raises it for
    // its own rows.
    fetch::setTimeLimit(1s);

    // A self-signed certificate the test trusts; the program itself keeps the system's trust.
    QFile certFile(QStringLiteral(VANTOR_FIXTURES "/tls/localhost.crt"));
    QFile keyFile(QStringLiteral(VANTOR_FIXTURES "/tls/localhost.key"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!cert.isNull() && !key.isNull());
    // The certificate is added to the process-wide default configuration, and sslSetup gives the
    // TLS market the same certificate and key.
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(trust);
    tlsMarket.sslSetup(cert, key);
    const quint16 tlsPort = tlsMarket.start();
    QVERIFY(tlsPort != 0);
    tlsHost = QStringLiteral("127.0.0.1:%1").arg(tlsPort);
    // The Downgrade item redirects to this plain host; httpsItemPage checks that the redirect is
    // not followed.
    tlsMarket.downgradeHost = taobaoHost;
    tlsMarket.addItem(faulty("620000000001", false, Fault::Downgrade, Fault::None));
}

void TestForm1Run::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<Form1>();
    // As after an update check that found this version current.
    w->Timer5->stop();
    w->Command1->setEnabled(true);
    w->Text1->setEnabled(true);
    // Request logs start empty for each test, so counts refer to the current run only.
    market.requests.clear();
    tlsMarket.requests.clear();
}

void TestForm1Run::cleanup() {
    // Unlike the harvest tests, leftover prepared answers are not checked here.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    w.reset();
    boxes.reset();
}

void TestForm1Run::runLink(const QString& text, int waitMs) {
    w->Text1->setText(text);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // An enabled Command1 alone is not enough: the run is over only once Timer1 has stopped too,
    // within waitMs, 5 s by default.
    QTRY_VERIFY_WITH_TIMEOUT(w->Command1->isEnabled() && !w->Timer1->isActive(), waitMs);
    QVERIFY(w->Text1->isEnabled());
}

void TestForm1Run::checkStopped(const QString& message, const QString& status) {
    // Exactly one box, with this text, a warning icon and the shared title.
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(w->statusText(), status);
    QCOMPARE(labels(), kResetLabels);
    QCOMPARE(w->resultList->Count(), 0);
    // Text3 is empty after a stopped run; clickHandledWhileGetBodyWaits finds it filled after a
    // finished one.
    QCOMPARE(w->Text3->text(), QString());
    QVERIFY(!w->Timer1->isActive());
    QVERIFY(w->Command1->isEnabled());
    QVERIFY(w->Text1->isEnabled());
}

QStringList TestForm1Run::labels() const {
    return {w->sp->text(),  w->xxfw->text(), w->yh->text(),
            w->hp2->text(), w->zp2->text(),  w->cp2->text()};
}

// Prefix match on the request target; targets("/") returns the whole log in arrival order.
QStringList TestForm1Run::targets(const QString& path) const {
    QStringList out;
    for (const SampleMarket::Request& r : market.requests) {
        if (r.target.startsWith(path))
            out << r.target;
    }
    return out;
}

// ratingTarget is the exact target the market must see, including the Tmall "&&" and a showContent
// value that differs between sites.
void TestForm1Run::runs_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("ratingTarget");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("records");

    QTest::newRow("taobao, GBK item page")
        << false << "520000000001"
        << "1"
        << "/detail_rate.htm?userNumId=2200000001&auctionNumId=520000000001&showContent=1&"
           "currentPage=1&ismore=0&siteID=7&order=1"
        << "纯棉短袖T恤男夏季宽松圆领半袖体恤" << 20;
    // Qt's HTTP client sends the address's "//detail_rate.htm" as "/detail_rate.htm".
    QTest::newRow("tmall, UTF-8 item page, page 2")
        << true << "530000000002"
        << "2"
        << "/detail_rate.htm?userNumId=3300000002&auctionNumId=530000000002&&showContent=0&"
           "currentPage=2&ismore=0&siteID=7&order=1"
        << "天猫超市 进口牛奶 全脂纯牛奶250ml*24盒" << 15;
}

void TestForm1Run::runs() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, page);
    QFETCH(QString, ratingTarget);
    QFETCH(QString, title);
    QFETCH(int, records);

    // The page number reaches both currentPage and the range label.
    w->Text6->setText(page);
    runLink(link(tmall ? tmallHost : taobaoHost, id));

    // The item page is requested with its query exactly as typed.
    QCOMPARE(targets("/item.htm"), QStringList{"/item.htm?spm=a1z10&id=" + id + "&ns=1"});
    QCOMPARE(targets("/").filter("detail_rate.htm"), QStringList{ratingTarget});
    // Exactly two requests, the item page first and then the rating page.
    QCOMPARE(market.requests.size(), 2);
    // The Tmall item page goes through Inet1, which sends no extra header.
    QCOMPARE(market.requests[0].header("If-Modified-Since"), tmall ? "" : "0");
    QCOMPARE(market.requests[1].header("If-Modified-Since"), "0");

    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(w->ItemId, id);
    QCOMPARE(w->ItemTitle, title);
    QCOMPARE(w->statusText(), "采集完毕..");
    // BuyerNames and the three counters cover every record, while the result list may be shorter.
    QCOMPARE(w->BuyerNames.count(u"\r\n"), records);
    QCOMPARE(w->GoodCount + w->NeutralCount + w->BadCount, records);
    const int users = w->resultList->Count();
    // At least one row must survive, and no more rows than records.
    QVERIFY(users > 0 && users <= records);
    // Numbered from the top, with gaps where anonymous rows were dropped.
    for (int i = 1; i <= users; ++i) {
        // No kept row has a '*' in its nick column, and row numbers strictly grow downward.
        QVERIFY(!w->resultList->item(i).SubItems(3).contains(u'*'));
        if (i > 1)
            QVERIFY(w->resultList->item(i).text().toInt() >
                    w->resultList->item(i - 1).text().toInt());
    }
    // Only the first three labels are compared; the rating counts depend on the sample data.
    QCOMPARE(labels().mid(0, 3), QStringList({"商品名称:" + title, "采集范围:第" + page + "页",
                                              QStringLiteral("淘宝用户:%1个").arg(users)}));
}

// The same link twice requests both pages again, four in all, and gives the same first row and
// user count, so nothing from the first run piles up.
void TestForm1Run::sameItemTwice() {
    const QString taobao = link(taobaoHost, "520000000001");
    runLink(taobao);
    const QStringList first = {w->resultList->item(1).SubItems(2), w->yh->text()};
    runLink(taobao);
    QCOMPARE(QStringList({w->resultList->item(1).SubItems(2), w->yh->text()}), first);
    QCOMPARE(market.requests.size(), 4);
    for (const SampleMarket::Request& r : market.requests)
        QCOMPARE(r.header("If-Modified-Since"), "0");
}

// The second item gives no title of its own: the previous TitlePiece is kept and the name label
// repeats the first item's title.
void TestForm1Run::titleCarriedIntoUntitledPage() {
    runLink(link(taobaoHost, "520000000001"));
    const QString titlePiece = w->TitlePiece;
    QVERIFY(titlePiece.startsWith(u"纯棉短袖"));

    runLink(link(taobaoHost, "520000000003"));
    QCOMPARE(targets("/").filter("detail_rate.htm").last(),
             "/detail_rate.htm?userNumId=2200000003&auctionNumId=520000000003&showContent=1&"
             "currentPage=1&ismore=0&siteID=7&order=1");
    QCOMPARE(w->TitlePiece, titlePiece);
    QCOMPARE(w->sp->text(), "商品名称:纯棉短袖T恤男夏季宽松圆领半袖体恤");
    QCOMPARE(w->BuyerNames.count(u"\r\n"), 5);
}

// HOST is replaced by the market's address in linkChecks.
void TestForm1Run::linkChecks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << ""
                           << "请输入淘宝或天猫的商品链接!";
    QTest::newRow("other site") << "http://www.example.com/item.htm?id=520000000001"
                                << "地址输入错误!";
    QTest::newRow("host without scheme") << "HOST/item.htm?id=520000000001"
                                         << "地址输入错误!";
    QTest::newRow("host not followed by /") << "http://HOST?id=520000000001"
                                            << "地址输入错误!";
    QTest::newRow("no item id") << "http://HOST/item.htm?spm=a1z10"
                                << "商品链接中没有商品ID!";
    QTest::newRow("empty item id") << "https://HOST/item.htm?id=&ns=1"
                                   << "商品链接中没有商品ID!";
}

// Each bad link is rejected before any request, with an information box, leaving the label, status
// and inputs as they were.
void TestForm1Run::linkChecks() {
    QFETCH(QString, link);
    QFETCH(QString, message);
    // A marker title shows that a rejected link does not reset the name label.
    w->sp->setText(QStringLiteral("商品名称:上次"));
    // replace changes the fetched copy in place and returns it.
    w->Text1->setText(link.replace("HOST", taobaoHost));
    QTest::mouseClick(w->Command1, Qt::LeftButton);

    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QVERIFY(market.requests.isEmpty());
    QCOMPARE(w->sp->text(), "商品名称:上次");
    QCOMPARE(w->statusText(), "检测更新中..");
    QVERIFY(w->Command1->isEnabled());
    QVERIFY(w->Text1->isEnabled());
}

// requests is 1 when the item page fails, as the rating page is never asked for, and 2 when the
// rating page fails.
void TestForm1Run::faults_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("requests");

    const QString item = QStringLiteral("商品页面读取失败!");
    const QString itemStatus = QStringLiteral("商品页面读取失败..");
    const QString rating = QStringLiteral("评价页面读取失败!");
    const QString ratingStatus = QStringLiteral("评价页面读取失败..");
    const QString refused = QStringLiteral("淘宝拒绝了访问,请稍后再试!");
    const QString refusedStatus = QStringLiteral("访问被拒绝..");
    QTest::newRow("item page never answered") << false << "610000000001" << item << itemStatus << 1;
    QTest::newRow("item page cut off") << false << "610000000002" << item << itemStatus << 1;
    QTest::newRow("item page empty") << false << "610000000003" << item << itemStatus << 1;
    QTest::newRow("tmall item page never answered")
        << true << "610000000007" << item << itemStatus << 1;
    QTest::newRow("rating page empty") << false << "610000000004" << rating << ratingStatus << 2;
    QTest::newRow("rating page never answered")
        << false << "610000000005" << rating << ratingStatus << 2;
    QTest::newRow("taobao refusal") << false << "610000000006" << refused << refusedStatus << 2;
    QTest::newRow("tmall refusal") << true << "610000000008" << refused << refusedStatus << 2;
    // -1: followed a number of times, then given up.
    QTest::newRow("item page redirects to itself")
        << false << "610000000010" << item << itemStatus << -1;
    QTest::newRow("rating page redirects to itself")
        << false << "610000000011" << rating << ratingStatus << -1;
}

void TestForm1Run::faults() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QString, status);
    QFETCH(int, requests);

    runLink(link(tmall ? tmallHost : taobaoHost, id));
    checkStopped(message, status);
    // More than three requests shows the redirect was followed several times before the run gave
    // up.
    if (requests < 0)
        QVERIFY(market.requests.size() > 3);
    else
        QCOMPARE(market.requests.size(), requests);
}

void TestForm1Run::errorPagesReadAsPages_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    // An item page with an error status is still read; no title is found in it, so the label ends
    // with an empty name, while a rating error page reads as zero records.
    QTest::newRow("item page") << "610000000012"
                               << "商品名称:";
    QTest::newRow("rating page") << "610000000013"
                                 << "商品名称:故障商品";
}

void TestForm1Run::errorPagesReadAsPages() {
    QFETCH(QString, id);
    QFETCH(QString, title);

    runLink(link(taobaoHost, id));
    QVERIFY(boxes->boxes.isEmpty());
    // Two requests: an error status is not retried.
    QCOMPARE(market.requests.size(), 2);
    QCOMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(labels(), QStringList({title, "采集范围:第1页", "淘宝用户:0个", "好评数:0个",
                                    "中评数:0个", "差评数:0个"}));
}

void TestForm1Run::oversizedBodies_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");

    const QString item = QStringLiteral("商品页面读取失败!");
    const QString itemStatus = QStringLiteral("商品页面读取失败..");
    QTest::newRow("item page announces over 64 MiB")
        << false << "610000000014" << item << itemStatus;
    QTest::newRow("item page without length never ends")
        << false << "610000000015" << item << itemStatus;
    QTest::newRow("tmall item page without length never ends")
        << true << "610000000017" << item << itemStatus;
    QTest::newRow("rating page without length never ends")
        << false << "610000000016" << QStringLiteral("评价页面读取失败!")
        << QStringLiteral("评价页面读取失败..");
}

void TestForm1Run::oversizedBodies() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QString, status);

    // An endless body can only end the run through the size cap within this limit.
    fetch::setTimeLimit(120s);
    // The 150 s wait leaves room beyond the 120 s limit.
    runLink(link(tmall ? tmallHost : taobaoHost, id), 150'000);
    // Back to the 1 s the other tests rely on; a failed wait returns only from runLink, so this
    // line still runs.
    fetch::setTimeLimit(1s);
    checkStopped(message, status);
}

void TestForm1Run::undecodableBodies_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("itemPageGarbled");
    // Each row garbles one page: the item page's title or the rating page's comments.
    QTest::newRow("taobao item page in GBK declared UTF-8") << false << "610000000018" << true;
    QTest::newRow("tmall rating page in GBK declared UTF-8") << true << "610000000019" << false;
}

void TestForm1Run::undecodableBodies() {
    QFETCH(bool, tmall);
    QFETCH(QString, id);
    QFETCH(bool, itemPageGarbled);

    runLink(link(tmall ? tmallHost : taobaoHost, id));
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(w->statusText(), "采集完毕..");
    // Decoding errors do not stop the run: all 20 records are counted.
    QCOMPARE(w->BuyerNames.count(u"\r\n"), 20);
    QCOMPARE(w->GoodCount + w->NeutralCount + w->BadCount, 20);
    // Read in the declared charset, undecodable bytes replaced.
    QCOMPARE(w->ItemTitle.contains(QChar::ReplacementCharacter), itemPageGarbled);
    // Column 2 holds rating page text, so it carries the replacement character only when the
    // rating page is the garbled one.
    QCOMPARE(w->resultList->item(1).SubItems(2).contains(QChar::ReplacementCharacter),
             !itemPageGarbled);
}

void TestForm1Run::httpsItemPage_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    // An empty message means the run finishes without a box.
    QTest::newRow("plain https item page") << "520000000001" << QString() << "采集完毕..";
    QTest::newRow("redirect from https to http not followed") << "620000000001"
                                                              << "商品页面读取失败!"
                                                              << "商品页面读取失败..";
}

void TestForm1Run::httpsItemPage() {
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QString, status);

    const QByteArray plainHost = qgetenv("VANTOR_TAOBAO_HOST");
    // The Taobao host variable now names the TLS market, so the https link counts as a Taobao
    // item.
    qputenv("VANTOR_TAOBAO_HOST", tlsHost.toUtf8());
    // Restores the plain host even when a check below returns early.
    const auto restore = qScopeGuard([&] { qputenv("VANTOR_TAOBAO_HOST", plainHost); });
    runLink("https://" + tlsHost + "/item.htm?id=" + id);

    // One TLS request in both rows: the Downgrade redirect is not followed.
    QCOMPARE(tlsMarket.requests.size(), 1);
    QCOMPARE(w->statusText(), status);
    if (message.isEmpty()) {
        QVERIFY(boxes->boxes.isEmpty());
        // The rating page goes to the plain market, since VANTOR_RATE_HOST is unchanged.
        QCOMPARE(targets("/").filter("detail_rate.htm").size(), 1);
    } else {
        checkStopped(message, status);
        // Neither the redirect target nor a rating page was requested.
        QVERIFY(market.requests.isEmpty());
    }
}

void TestForm1Run::outsideTextStaysInQuery_data() {
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("sellerId");
    QTest::addColumn<QString>("page");

    // Seller ids carrying characters that would change a path, fragment, host or query if inserted
    // raw.
    QTest::newRow("slash") << false << "22/../../etc"
                           << "1";
    QTest::newRow("hash") << false << "22#frag"
                          << "1";
    QTest::newRow("at") << true << "u@evil.example:80"
                        << "1";
    QTest::newRow("question mark") << false << "22?userNumId=1&x="
                                   << "1";
    QTest::newRow("spaces") << true << " 22 33 "
                            << "1";
    QTest::newRow("non-ASCII") << false << "卖家甲％"
                               << "1";
    // The blanks in " 2 " must also arrive as typed.
    QTest::newRow("all at once, page box with blanks") << true << "http://a@b/c?d#e f"
                                                       << " 2 ";
}

void TestForm1Run::outsideTextStaysInQuery() {
    QFETCH(bool, tmall);
    QFETCH(QString, sellerId);
    QFETCH(QString, page);

    // The seller id is set after faulty, replacing 77.
    SampleItem item =
        faulty(tmall ? "630000000001" : "630000000002", tmall, Fault::None, Fault::None);
    item.sellerId = sellerId;
    market.addItem(item);
    w->Text6->setText(page);
    runLink(link(tmall ? tmallHost : taobaoHost, item.id));

    QCOMPARE(w->statusText(), "采集完毕..");
    const QStringList rating = targets("/").filter("detail_rate.htm");
    QCOMPARE(rating.size(), 1);
    // The last request is the rating request, and its Host header is the rating host rather than
    // anything taken from the seller id.
    QCOMPARE(market.requests.last().header("Host"), taobaoHost.toUtf8());
    const QUrl arrived("http://" + taobaoHost + rating[0]);
    QCOMPARE(arrived.path(), "/detail_rate.htm");
    // Each decoded query value must equal exactly what went in.
    const QUrlQuery query(arrived);
    QCOMPARE(query.queryItemValue("userNumId", QUrl::FullyDecoded), sellerId);
    QCOMPARE(query.queryItemValue("auctionNumId", QUrl::FullyDecoded), item.id);
    QCOMPARE(query.queryItemValue("currentPage", QUrl::FullyDecoded), page);
    // The market found the seller again: the values arrived whole.
    QCOMPARE(w->BuyerNames.count(u"\r\n"), 20);
}

void TestForm1Run::clickHandledWhileGetBodyWaits() {
    // The rating page is held back until Command2 has been clicked and handled.
    bool clickReturned = false;
    bool handledDuringWait = false;
    // Polls every 5 ms until the rating request has reached the market, which the Hold fault keeps
    // unanswered until releaseHeld.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (targets("/").filter("detail_rate.htm").isEmpty())
            return;
        poll.stop();
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        // The reset's box and status must appear, and Text3 be empty, while the run still waits.
        handledDuringWait = !clickReturned && w->Text3->text().isEmpty() &&
                            boxes->texts() == QStringList{"初始化完毕!"} &&
                            w->statusText() == u"初始化完毕..";
        market.releaseHeld();
    });
    poll.start(5);

    w->Text1->setText(link(taobaoHost, "610000000009"));
    // The poll timer fires inside this click, while the run waits for the rating page.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    clickReturned = true;

    QVERIFY(handledDuringWait);
    // After the release the run carries on despite the reset: Text3 is filled and all 20 records
    // are counted.
    QVERIFY(!w->Text3->text().isEmpty());
    QTRY_COMPARE(w->statusText(), "采集完毕..");
    QCOMPARE(w->BuyerNames.count(u"\r\n"), 20);
    QVERIFY(w->Command1->isEnabled());
}

// Called directly, GetBody returns a 500 response's body as its text; two calls make two requests,
// the second again sent with If-Modified-Since 0.
void TestForm1Run::getBodyReturnsErrorPage() {
    const QString address = "http://" + taobaoHost + "/status/500";
    QCOMPARE(w->GetBody(address), "error page 500");
    QCOMPARE(w->GetBody(address), "error page 500");
    QCOMPARE(market.requests.size(), 2);
    QCOMPARE(market.requests[1].header("If-Modified-Since"), "0");
}

QTEST_MAIN(TestForm1Run)
#include "tst_form1_run.moc"
