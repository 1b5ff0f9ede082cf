/*
 * Tests the text rules a run applies before any rating is read, each a plain function of strings.
 * pastedlink::read pulls a link out of pasted text and maps mobile pages to desktop ones.
 * links::marketOf, itemId and checkLink decide the marketplace, the item identifier and the fetch
 * path. itempage finds the seller and title in an item page, builds the rating address and spots
 * refusal pages. pagenumber::wholePage reads a page number. The two item hosts are passed in as
 * kTaobao and kTmall, so each row also shows which host decides the outcome.
 */
#include "collect/ItemPage.h"
#include "collect/Links.h"
#include "collect/PageNumber.h"
#include "collect/PastedLink.h"

#include <QTest>

using links::Market;

// The text rules of a run's start: link tests, item identifier, item page reading, rating
// address, refusal and the pages a run may read.
class TestIntakeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pastedLinks_data();
    void pastedLinks();
    void marketOf_data();
    void marketOf();
    void itemId_data();
    void itemId();
    void checkLink_data();
    void checkLink();
    void itemLinkReadsBack_data();
    void itemLinkReadsBack();
    void seller_data();
    void seller();
    void title_data();
    void title();
    void ratingAddress_data();
    void ratingAddress();
    void refusal_data();
    void refusal();
    void page_data();
    void page();
};

// Host strings handed to the link functions. The capital host rows show that matching against them
// is case-sensitive.
static const QString kTaobao = QStringLiteral("item.taobao.com");
static const QString kTmall = QStringLiteral("detail.tmall.com");

// A market is found only when the link holds a scheme, the host and a following slash. A bare
// host, a host followed directly by '?', or a host in capitals gives none. When a link names both
// hosts, Taobao is returned whatever their order in the link.
void TestIntakeRules::marketOf_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("market"); // -1: none

    QTest::newRow("taobao http") << "http://item.taobao.com/item.htm?id=1" << int(Market::Taobao);
    QTest::newRow("taobao https") << "https://item.taobao.com/item.htm?id=1" << int(Market::Taobao);
    QTest::newRow("tmall https") << "https://detail.tmall.com/item.htm?id=1" << int(Market::Tmall);
    QTest::newRow("no scheme") << "item.taobao.com/item.htm?id=1" << -1;
    QTest::newRow("no slash after host") << "http://item.taobao.com?id=1" << -1;
    QTest::newRow("capital host") << "http://ITEM.taobao.com/item.htm?id=1" << -1;
    QTest::newRow("both: taobao first")
        << "http://detail.tmall.com/x?u=http://item.taobao.com/&id=1" << int(Market::Taobao);
    QTest::newRow("host with port") << "http://127.0.0.1:8123/item.htm?id=1" << -1;
}

void TestIntakeRules::marketOf() {
    QFETCH(QString, link);
    QFETCH(int, market);
    const std::optional<Market> found = links::marketOf(link, kTaobao, kTmall);
    // No market is folded into -1, to match the column's convention.
    QCOMPARE(found ? int(*found) : -1, market);
}

// The identifier is the value of the first key named exactly "id", ending at '&' or '#'. A key
// such as userid= does not count. A missing or empty value gives no identifier.
void TestIntakeRules::itemId_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("id"); // null: none

    QTest::newRow("eleven digits") << "http://item.taobao.com/item.htm?id=45678901234"
                                   << "45678901234";
    QTest::newRow("twelve digits, more keys")
        << "https://item.taobao.com/item.htm?id=678901234567&spm=a1z10"
        << "678901234567";
    QTest::newRow("ten digits then &") << "http://item.taobao.com/item.htm?id=4567890123&ns=1"
                                       << "4567890123";
    QTest::newRow("after another key")
        << "https://detail.tmall.com/item.htm?spm=a220&id=520000000001&skuId=3"
        << "520000000001";
    QTest::newRow("userid= is not id=")
        << "http://detail.tmall.com/item.htm?userid=99&id=12345678901"
        << "12345678901";
    QTest::newRow("fragment ends it") << "http://item.taobao.com/item.htm?id=123#detail"
                                      << "123";
    QTest::newRow("first of two") << "http://item.taobao.com/item.htm?id=1&id=2"
                                  << "1";
    QTest::newRow("no id") << "http://item.taobao.com/item.htm?spm=1" << QString();
    QTest::newRow("empty id") << "http://item.taobao.com/item.htm?id=&x=1" << QString();
    QTest::newRow("only userid") << "http://detail.tmall.com/item.htm?userid=99" << QString();
}

void TestIntakeRules::itemId() {
    QFETCH(QString, link);
    QFETCH(QString, id);
    const std::optional<QString> found = links::itemId(link);
    // A null expected string stands for no identifier, so presence is checked before the value.
    QCOMPARE(found.has_value(), !id.isNull());
    if (found)
        QCOMPARE(*found, id);
}

// Empty text, an unrecognised or capitalised host, or a recognised link without an identifier is
// refused. The path column is ignored for refused rows. An accepted link on the first host is
// fetched by GetBody and one on the second by OpenURL. A second-host link that names the first
// host in its query goes by GetBody, as marketOf finds that host.
void TestIntakeRules::checkLink_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("refusal"); // -1: accepted
    QTest::addColumn<int>("path");

    using links::FetchPath;
    using links::Refusal;
    QTest::newRow("empty") << "" << int(Refusal::EmptyLink) << 0;
    QTest::newRow("other site") << "http://www.example.com/item.htm?id=1"
                                << int(Refusal::BadAddress) << 0;
    QTest::newRow("capital host") << "http://ITEM.TAOBAO.COM/item.htm?id=1"
                                  << int(Refusal::BadAddress) << 0;
    QTest::newRow("host without scheme")
        << "item.taobao.com/item.htm?id=1" << int(Refusal::BadAddress) << 0;
    QTest::newRow("no id") << "http://item.taobao.com/item.htm?spm=2" << int(Refusal::NoItemId)
                           << 0;
    QTest::newRow("taobao") << "https://item.taobao.com/item.htm?id=12" << -1
                            << int(FetchPath::GetBody);
    QTest::newRow("tmall") << "https://detail.tmall.com/item.htm?id=12" << -1
                           << int(FetchPath::OpenURL);
    QTest::newRow("tmall link naming the taobao host")
        << "http://detail.tmall.com/item.htm?id=12&from=item.taobao.com" << -1
        << int(FetchPath::GetBody);
}

void TestIntakeRules::checkLink() {
    QFETCH(QString, link);
    QFETCH(int, refusal);
    QFETCH(int, path);
    const links::Intake intake = links::checkLink(link, kTaobao, kTmall);
    QCOMPARE(intake.refusal ? int(*intake.refusal) : -1, refusal);
    if (!intake.refusal) {
        QCOMPARE(int(intake.path), path);
        // Every accepted row carries id=12, so one identifier check covers them all.
        QCOMPARE(intake.itemId, "12");
    }
}

void TestIntakeRules::itemLinkReadsBack_data() {
    QTest::addColumn<Market>("market");
    QTest::addColumn<int>("path");
    QTest::newRow("taobao") << Market::Taobao << int(links::FetchPath::GetBody);
    QTest::newRow("tmall") << Market::Tmall << int(links::FetchPath::OpenURL);
}

// A stored item's link starts a run of the same item on the same marketplace.
void TestIntakeRules::itemLinkReadsBack() {
    QFETCH(Market, market);
    QFETCH(int, path);
    const QString link = links::itemLink(market, u"12", kTaobao, kTmall);
    // itemLink must build a link that marketOf and checkLink read back to the same market, fetch
    // path and identifier.
    QCOMPARE(links::marketOf(link, kTaobao, kTmall), market);
    const links::Intake intake = links::checkLink(link, kTaobao, kTmall);
    QVERIFY(!intake.refusal);
    QCOMPARE(int(intake.path), path);
    QCOMPARE(intake.itemId, "12");
}

// On Taobao the piece starts after "sm-" and runs to the next such marker or the page end. The
// seller is the piece up to its first comma, and empty when the piece has no comma. On Tmall the
// piece starts after "userid=" and the seller ends at the first ';', commas included.
void TestIntakeRules::seller_data() {
    QTest::addColumn<int>("market");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("piece"); // null: no marker
    QTest::addColumn<QString>("sellerId");

    const int taobao = int(Market::Taobao);
    const int tmall = int(Market::Tmall);
    QTest::newRow("taobao") << taobao << "<a href=\"user-rate-sm-2200,5.htm\">x</a>"
                            << "2200,5.htm\">x</a>"
                            << "2200";
    QTest::newRow("taobao, up to next marker") << taobao << "a sm-12,b sm-34,c"
                                               << "12,b "
                                               << "12";
    QTest::newRow("marker twice, no delimiter between") << taobao << "sm-12 sm-34,5"
                                                        << "12 "
                                                        << "";
    QTest::newRow("no delimiter") << taobao << "sm-12345"
                                  << "12345"
                                  << "";
    QTest::newRow("no marker") << taobao << "<html>userid=5;</html>" << QString() << "";
    QTest::newRow("tmall") << tmall << "cat=1&userid=3300;from=detail"
                           << "3300;from=detail"
                           << "3300";
    QTest::newRow("tmall ignores comma") << tmall << "userid=33,00;"
                                         << "33,00;"
                                         << "33,00";
}

void TestIntakeRules::seller() {
    QFETCH(int, market);
    QFETCH(QString, page);
    QFETCH(QString, piece);
    QFETCH(QString, sellerId);
    const std::optional<QString> found = itempage::sellerPiece(page, Market(market));
    QCOMPARE(found.has_value(), !piece.isNull());
    // With no piece, sellerId is given an empty string and must return an empty seller.
    QCOMPARE(found.value_or(QString()), piece.isNull() ? QString() : piece);
    QCOMPARE(itempage::sellerId(found.value_or(QString()), Market(market)), sellerId);
}

// The piece starts after a lower-case "<title>" and runs to the next "<title>" or the page end,
// closing tag included. The title is the piece up to a dash, cut to 35 characters, and empty when
// there is no dash. A dash beyond the closing tag still counts, while one after another "<title>"
// is never seen.
void TestIntakeRules::title_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("piece"); // null: no <title>
    QTest::addColumn<QString>("title");

    const QString forty = QString(40, QChar(u'衣'));
    QTest::newRow("taobao") << "<head><title>纯棉T恤-淘宝网</title></head>"
                            << "纯棉T恤-淘宝网</title></head>"
                            << "纯棉T恤";
    // 40 characters before the dash are cut to 35, so the suffix never shows.
    QTest::newRow("cut to 35 characters")
        << "<title>" + forty + "-tmall.com天猫</title>" << forty + "-tmall.com天猫</title>"
        << QString(35, QChar(u'衣'));
    // The cut counts a surrogate pair as one character: 34 letters plus the first emoji make 35,
    // so the second emoji is dropped.
    QTest::newRow("surrogate pairs count once")
        << "<title>" + QString(34, QChar(u'a')) + "😀😀-x" << QString(34, QChar(u'a')) + "😀😀-x"
        << QString(34, QChar(u'a')) + "😀";
    QTest::newRow("no dash") << "<title>标题</title>"
                             << "标题</title>"
                             << "";
    QTest::newRow("dash beyond the element") << "<title>标题</title><p>a-b"
                                             << "标题</title><p>a-b"
                                             << "标题</title><p>a";
    QTest::newRow("up to the next title") << "<title>a<title>b-c"
                                          << "a"
                                          << "";
    QTest::newRow("upper case tag") << "<TITLE>标题-淘宝网</TITLE>" << QString() << "";
}

void TestIntakeRules::title() {
    QFETCH(QString, page);
    QFETCH(QString, piece);
    QFETCH(QString, title);
    const std::optional<QString> found = itempage::titlePiece(page);
    QCOMPARE(found.has_value(), !piece.isNull());
    if (found)
        QCOMPARE(*found, piece);
    // itemTitle also gets an empty string when there is no piece, and must return an empty title.
    QCOMPARE(itempage::itemTitle(found.value_or(QString())), title);
}

// The address is put together from the rating host, seller, item and page text. Tmall's form
// differs by a doubled slash before the path, a doubled '&' and showContent=0 instead of 1. The
// page text is copied as written, with no numeric check.
void TestIntakeRules::ratingAddress_data() {
    QTest::addColumn<int>("market");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");

    QTest::newRow("taobao") << int(Market::Taobao) << "2200"
                            << "1"
                            << "http://rate.taobao.com/detail_rate.htm?userNumId=2200&auctionNumId="
                               "45678901234&showContent=1&currentPage=1&ismore=0&siteID=7&order=1";
    QTest::newRow("tmall") << int(Market::Tmall) << "2200"
                           << "1"
                           << "http://rate.taobao.com//detail_rate.htm?userNumId=2200&auctionNumId="
                              "45678901234&&showContent=0&currentPage=1&ismore=0&siteID=7&order=1";
    QTest::newRow("no seller")
        << int(Market::Taobao) << ""
        << "3"
        << "http://rate.taobao.com/detail_rate.htm?userNumId=&auctionNumId="
           "45678901234&showContent=1&currentPage=3&ismore=0&siteID=7&order=1";
    QTest::newRow("numeric forms kept") << int(Market::Taobao) << "2200"
                                        << "-1.5e2"
                                        << "http://rate.taobao.com/detail_rate.htm?userNumId=2200&"
                                           "auctionNumId=45678901234&showContent=1&currentPage="
                                           "-1.5e2&ismore=0&siteID=7&order=1";
    QTest::newRow("blanks and plus encoded")
        << int(Market::Taobao) << "2200"
        << " +7 "
        << "http://rate.taobao.com/detail_rate.htm?userNumId=2200&auctionNumId=45678901234&"
           "showContent=1&currentPage=%20%2B7%20&ismore=0&siteID=7&order=1";
    // Page and seller are percent-encoded. A space becomes %20 and a plus %2B, and '@', '/', '?',
    // '&' and '#' in the seller are encoded, so the whole seller text stays inside the userNumId
    // value.
    QTest::newRow("seller cannot leave the query")
        << int(Market::Taobao) << "1@evil.example/x?&y#z"
        << "1"
        << "http://rate.taobao.com/detail_rate.htm?userNumId=1%40evil.example%2Fx%3F%26y%23z&"
           "auctionNumId=45678901234&showContent=1&currentPage=1&ismore=0&siteID=7&order=1";
}

void TestIntakeRules::ratingAddress() {
    QFETCH(int, market);
    QFETCH(QString, seller);
    QFETCH(QString, page);
    QFETCH(QString, address);
    QCOMPARE(
        itempage::ratingAddress(Market(market), u"rate.taobao.com", seller, u"45678901234", page),
        address);
}

// A page is refused when it carries an rgv587_flag field, x5secdata or a _____tmd_____ path. A
// record nickname key, or "comments" set to null, outweighs those markers. An empty rating list is
// not a refusal.
void TestIntakeRules::refusal_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("refused");

    QTest::newRow("anti-robot json")
        << R"({"rgv587_flag":"sm","url":"https://sec.taobao.com/query.htm?x=1"})" << true;
    QTest::newRow("x5 page") << "<script>var x5secdata='abc'</script>" << true;
    QTest::newRow("tmd page") << "<a href=\"/_____tmd_____/punish\">" << true;
    QTest::newRow("records win") << "\"displayUserNick\":\"a\",\"x5secdata\"" << false;
    QTest::newRow("null marker wins") << "{\"comments\":null,\"rgv587_flag\":1}" << false;
    QTest::newRow("empty list") << "{\"rateListInfo\":{\"rateList\":[]}}" << false;
}

void TestIntakeRules::refusal() {
    QFETCH(QString, page);
    QFETCH(bool, refused);
    QCOMPARE(itempage::isRefusal(page), refused);
}

// Only ASCII digits count, optionally padded with spaces or tabs. A sign, point, exponent, inner
// blank, trailing line break or full-width digit gives no page. After leading zeros are dropped,
// the value must lie between 1 and 99999, so "000099999" reads as 99999 while "0", "100000" and
// numbers past any integer give none.
void TestIntakeRules::page_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("page"); // 0: no page

    QTest::newRow("digit") << "1" << qint64(1);
    QTest::newRow("highest page") << "99999" << qint64(99999);
    QTest::newRow("blanks") << " 7 " << qint64(7);
    QTest::newRow("tab") << "\t3" << qint64(3);
    QTest::newRow("leading zeros") << "007" << qint64(7);
    QTest::newRow("zeros before the highest page") << "000099999" << qint64(99999);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("zeros only") << "000" << qint64(0);
    QTest::newRow("past the highest page") << "100000" << qint64(0);
    QTest::newRow("past any integer") << "99999999999999999999999" << qint64(0);
    QTest::newRow("negative") << "-2" << qint64(0);
    QTest::newRow("plus") << "+2" << qint64(0);
    QTest::newRow("decimals") << "2.5" << qint64(0);
    QTest::newRow("zero decimals") << "2.0" << qint64(0);
    QTest::newRow("leading point") << ".5" << qint64(0);
    QTest::newRow("trailing point") << "5." << qint64(0);
    QTest::newRow("exponent") << "1e3" << qint64(0);
    QTest::newRow("signed exponent") << "1.5E-2" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blank only") << "  " << qint64(0);
    QTest::newRow("lone minus") << "-" << qint64(0);
    QTest::newRow("lone point") << "." << qint64(0);
    QTest::newRow("exponent without digits") << "1e" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("digits then letter") << "12a" << qint64(0);
    QTest::newRow("inner blank") << "1 2" << qint64(0);
    QTest::newRow("two points") << "1.2.3" << qint64(0);
    QTest::newRow("full-width digit") << "１" << qint64(0);
    QTest::newRow("line break after") << "5\n" << qint64(0);
}

void TestIntakeRules::page() {
    QFETCH(QString, text);
    QFETCH(qint64, page);
    // value_or(0) folds no page into 0, the value every rejecting row expects.
    QCOMPARE(pagenumber::wholePage(text).value_or(0), page);
}

// Surrounding spaces, tabs, line breaks and ideographic spaces are dropped. In share text the
// first http or https link is taken, and it ends at a blank or at a non-ASCII character such as
// '「'. Text with no link comes back trimmed.
void TestIntakeRules::pastedLinks_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("link"); // empty: a short link
    const QString desktop = QStringLiteral("https://item.taobao.com/item.htm?id=520000000001");
    QTest::newRow("as it stands") << desktop << desktop;
    QTest::newRow("blanks, tabs and line breaks") << " \t" + desktop + "\r\n " << desktop;
    QTest::newRow("ideographic spaces") << "\u3000" + desktop + "\u3000" << desktop;
    QTest::newRow("taobao share text")
        << "【淘宝】https://item.taobao.com/item.htm?id=520000000001&spm=a1 「纯棉短袖T恤」\n"
           "点击链接直接打开"
        << "https://item.taobao.com/item.htm?id=520000000001&spm=a1";
    QTest::newRow("tmall share text, link against Chinese")
        << "【天猫】http://detail.tmall.com/item.htm?id=530000000002「进口牛奶」点击链接"
        << "http://detail.tmall.com/item.htm?id=530000000002";
    QTest::newRow("two links: the first") << "看看 https://item.taobao.com/item.htm?id=1 和 "
                                             "https://item.taobao.com/item.htm?id=2"
                                          << "https://item.taobao.com/item.htm?id=1";
    // A mobile item page on either market that has an id becomes the desktop page with the same
    // scheme and only the id. A mobile page without an id stays as pasted. Links on the three
    // short-link hosts shown are flagged instead of read.
    QTest::newRow("taobao mobile page")
        << "https://item.m.taobao.com/item.htm?spm=a&id=520000000001&ns=1" << desktop;
    QTest::newRow("taobao h5 page") << "http://h5.m.taobao.com/awp/core/detail.htm?id=520000000001"
                                    << "http://item.taobao.com/item.htm?id=520000000001";
    QTest::newRow("tmall mobile page") << "https://detail.m.tmall.com/item.htm?id=530000000002"
                                       << "https://detail.tmall.com/item.htm?id=530000000002";
    QTest::newRow("mobile page without id") << "https://item.m.taobao.com/item.htm?spm=a"
                                            << "https://item.m.taobao.com/item.htm?spm=a";
    QTest::newRow("short link") << "【淘宝】https://m.tb.cn/h.5ABCdef?tk=xyz 「商品」"
                                << "";
    QTest::newRow("e.tb.cn") << "https://e.tb.cn/h.gAbc"
                             << "";
    QTest::newRow("s.click") << "https://s.click.taobao.com/t?e=m%3D2"
                             << "";
    QTest::newRow("no link: the text trimmed") << "  商品链接  "
                                               << "商品链接";
}

void TestIntakeRules::pastedLinks() {
    QFETCH(QString, pasted);
    QFETCH(QString, link);
    const pastedlink::Reading reading =
        pastedlink::read(pasted, u"item.taobao.com", u"detail.tmall.com");
    // An empty expected link marks a short-link row, where only the flag is checked.
    QCOMPARE(reading.shortLink, link.isEmpty());
    if (!link.isEmpty())
        QCOMPARE(reading.link, link);
}

QTEST_APPLESS_MAIN(TestIntakeRules)
#include "tst_intake_rules.moc"
