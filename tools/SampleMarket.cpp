/*
 * Runs a local HTTP server that imitates a shopping site's item pages, its HTML and JSON rating
 * lists and a signed rating API, so that a fetcher can be tested against each of them. catalogue()
 * builds the sample items and the constructor registers them by id. handleRequest() routes each
 * request by path to itemPage(), ratingPage() or apiAnswer(), and each of these builds an Answer.
 * serve() then writes that Answer, or, according to the item's fault, a distorted one: a redirect,
 * a refusal, a cut or oversized body, silence, or a reply held until releaseHeld(). Per-item
 * counters and a cache of rendered rating pages persist between requests, so repeated reads of one
 * page can differ on purpose.
 */
#include "tools/SampleMarket.h"

#include "tools/SamplePages.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

namespace {

// Converts text to the GBK bytes that the plain item pages and the rating lists are served in.
QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Only three statuses get their own phrase. Any other, such as 500 or a number taken from a
// /status/ path, is sent with "Error".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

// Builds the status line and headers and ends them with the blank line, so callers append the body
// directly. Content-Type is left out when empty. Content-Length is always written from the given
// length, which need not match what is really sent, as the HugeLength fault shows.
QByteArray head(int status, const QByteArray& contentType, qint64 length,
                const QList<QPair<QByteArray, QByteArray>>& extra) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto& [name, value] : extra)
        out += name + ": " + value + "\r\n";
    return out + "\r\n";
}

// More than the fetcher takes in one body.
constexpr qint64 MaxAnnounced = 65 * 1024 * 1024;

// Fixed JSON body sent with status 200 for the Refusal fault, so the client sees a successful
// reply whose content is a refusal rather than an error status.
const QByteArray kRefusal =
    R"({"rgv587_flag":"sm","url":"https://sec.taobao.com/query.htm?action=QueryAction&event_submit_do_login=ok&smApp=taobao&smPolicy=rate-list&smCharset=GBK&smTag=sample&smReturn=http%3A%2F%2Frate.taobao.com%2F"})";

// Dates and variants for an item bought over many months: page 1 holds the latest ratings,
// two and a half pages a month back from November 2026, and no rating falls in the eighth
// month back. Black and the middle sizes sell best.
void spreadOut(QList<SampleRating>& ratings, int page, unsigned seed) {
    // Worked mapping: pages 1 to 3 give 0..4 / 5 = 0, page 4 gives 6 / 5 = 1, page 18 gives 34 / 5
    // = 6, and page 19 gives 36 / 5 = 7, which the skip below turns into 8. A monthsBack of 7
    // therefore never occurs.
    int monthsBack = (page - 1) * 2 / 5;
    if (monthsBack >= 7)
        ++monthsBack;
    const QDate month = QDate(2026, 11, 1).addMonths(-monthsBack);
    static constexpr const char16_t* colours[] = {u"黑色", u"藏青", u"浅灰", u"白色"};
    static constexpr const char16_t* sizes[] = {u"S", u"M", u"L", u"XL", u"2XL"};
    // One generator seeded by the caller draws days, times, colours and sizes in a fixed order.
    // The same seed and rating count therefore always yield the same dates and variants.
    QRandomGenerator rng(seed);
    QList<int> days;
    for (qsizetype i = 0; i < ratings.size(); ++i)
        days.append(1 + int(rng.bounded(month.daysInMonth())));
    // Days are sorted in descending order so the ratings on a page run from newest to oldest.
    std::sort(days.begin(), days.end(), std::greater<int>());
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const QDate day(month.year(), month.month(), days[i]);
        // Hours fall in 8..21 and minutes in 00..59, zero-padded; the seconds are always 05.
        ratings[i].date =
            day.toString(u"yyyy-MM-dd") + QStringLiteral(" %1:%2:05")
                                              .arg(8 + int(rng.bounded(14)))
                                              .arg(int(rng.bounded(60)), 2, 10, QLatin1Char('0'));
        // Taking the smaller of two draws skews towards the first colour: index 0 comes up with
        // chance 1 - (3/4)^2 = 7/16, and index 3 with only 1/16.
        const int colour = int(std::min(rng.bounded(4), rng.bounded(4)));
        // Averaging two draws of 0..4 gives a triangular spread. Index 2 comes from sums 4 or 5,
        // which is 9 of 25 cases, while index 0 comes from sums 0 or 1, which is 3 of 25.
        const int size = int(rng.bounded(5) + rng.bounded(5)) / 2;
        ratings[i].variant = QStringLiteral("颜色分类:") + QString::fromUtf16(colours[colour]) +
                             QStringLiteral(";尺码:") + QString::fromUtf16(sizes[size]);
    }
}

} // namespace

// Header names compare case-insensitively and the first matching pair wins; an absent header gives
// an empty array.
QByteArray SampleMarket::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Every catalogue item is registered here, before start() is called, so requests can find them by
// id.
SampleMarket::SampleMarket(QObject* parent) : QAbstractHttpServer(parent) {
    for (const SampleItem& item : catalogue())
        addItem(item);
}

// Builds the fixed sample items, each set up for one behaviour under test. Several items start as
// copies of an earlier one and change only a few fields, so they inherit everything else, such as
// the form, the page count and the ratings per page. The ids are what both request routes look up.
QList<SampleItem> SampleMarket::catalogue() {
    SampleItem taobao;
    taobao.id = QStringLiteral("520000000001");
    taobao.sellerId = QStringLiteral("2200000001");
    taobao.title = QStringLiteral("纯棉短袖T恤男夏季宽松圆领半袖体恤");

    SampleItem tmall;
    tmall.id = QStringLiteral("530000000002");
    tmall.tmall = true;
    tmall.sellerId = QStringLiteral("3300000002");
    tmall.title = QStringLiteral("天猫超市 进口牛奶 全脂纯牛奶250ml*24盒");
    tmall.ratingsPerPage = 15;

    SampleItem untitled;
    untitled.id = QStringLiteral("520000000003");
    untitled.sellerId = QStringLiteral("2200000003");
    // No title is set here, so itemPage() emits no title element for this item.
    untitled.ratingsPerPage = 5;

    SampleItem unrated;
    unrated.id = QStringLiteral("520000000004");
    unrated.sellerId = QStringLiteral("2200000004");
    unrated.title = QStringLiteral("新品上架 暂无评价的宝贝");
    unrated.noRatings = true;

    SampleItem large;
    large.id = QStringLiteral("520000000005");
    large.sellerId = QStringLiteral("2200000005");
    large.title = QStringLiteral("大促爆款 五千条评价");
    large.ratingsPerPage = 5000;
    large.pages = 1;

    SampleItem huge;
    huge.id = QStringLiteral("520000000006");
    huge.sellerId = QStringLiteral("2200000006");
    huge.title = QStringLiteral("年度销冠 三万条评价");
    huge.ratingsPerPage = 30000;
    huge.pages = 1;

    SampleItem taobaoJson;
    taobaoJson.id = QStringLiteral("540000000007");
    taobaoJson.sellerId = QStringLiteral("2200000007");
    taobaoJson.title = QStringLiteral("新款双肩包 大容量通勤背包");
    taobaoJson.form = SampleItem::Form::TaobaoJson;

    SampleItem tmallJson;
    tmallJson.id = QStringLiteral("550000000008");
    tmallJson.tmall = true;
    tmallJson.sellerId = QStringLiteral("3300000008");
    tmallJson.title = QStringLiteral("天猫国际 保湿面霜 50ml");
    tmallJson.ratingsPerPage = 15;
    tmallJson.pages = 2;
    tmallJson.form = SampleItem::Form::TmallJson;

    // As a copy of taobaoJson, this item keeps the TaobaoJson form. The spread flag dates its
    // ratings by page through spreadOut().
    SampleItem manyPages = taobaoJson;
    manyPages.id = QStringLiteral("560000000009");
    manyPages.sellerId = QStringLiteral("2200000009");
    manyPages.title = QStringLiteral("五十页评价 热销保温杯");
    manyPages.pages = 50;
    manyPages.spread = true;

    // Runs over every page, each ending or stopping its own way.
    SampleItem nullEnd = taobao;
    nullEnd.id = QStringLiteral("570000000010");
    nullEnd.sellerId = QStringLiteral("2200000010");
    nullEnd.title = QStringLiteral("三页评价 末页之后无评价");
    nullEnd.nullMarkerAfterLastPage = true;

    SampleItem emptyEnd = taobaoJson;
    emptyEnd.id = QStringLiteral("570000000011");
    emptyEnd.sellerId = QStringLiteral("2200000011");
    emptyEnd.title = QStringLiteral("三页评价 末页之后空列表");
    // The page count named in its JSON lists comes from claimedPages rather than pages. Requests
    // past pages get an empty list that still names this count.
    emptyEnd.claimedPages = 4;

    SampleItem repeating = taobao;
    repeating.id = QStringLiteral("570000000012");
    repeating.sellerId = QStringLiteral("2200000012");
    // With no null end marker and the loose form, a request past the last page is answered with
    // the last page again.
    repeating.title = QStringLiteral("三页评价 末页之后重复末页");

    SampleItem refusing = taobaoJson;
    refusing.id = QStringLiteral("570000000013");
    refusing.sellerId = QStringLiteral("2200000013");
    refusing.title = QStringLiteral("五页评价 第3页起拒绝访问");
    refusing.pages = 5;
    // From page 3 on, handleRequest() replaces the rating page with the refusal body.
    refusing.refusedFromPage = 3;

    SampleItem failing = taobaoJson;
    failing.id = QStringLiteral("570000000014");
    failing.sellerId = QStringLiteral("2200000014");
    failing.title = QStringLiteral("三页评价 第2页两次读取失败");
    failing.failingPage = 2;
    // The first two requests for page 2 get an empty 200 reply; the third gets the real page.
    failing.failures = 2;

    // A buyer's comment that holds the words of a refusal page.
    SampleItem refusalWords = taobaoJson;
    refusalWords.id = QStringLiteral("570000000015");
    refusalWords.sellerId = QStringLiteral("2200000015");
    refusalWords.title = QStringLiteral("三页评价 评论里有拒绝访问的字样");
    refusalWords.markedComment = QStringLiteral("客服发来一串x5secdata和rgv587_flag,看不懂");

    SampleItem repeatingPage = taobaoJson;
    repeatingPage.id = QStringLiteral("570000000016");
    repeatingPage.sellerId = QStringLiteral("2200000016");
    repeatingPage.title = QStringLiteral("五页评价 第3页总是重复第2页");
    repeatingPage.pages = 5;
    repeatingPage.repeatingPage = 3;

    SampleItem emptyOnce = taobaoJson;
    emptyOnce.id = QStringLiteral("570000000017");
    emptyOnce.sellerId = QStringLiteral("2200000017");
    emptyOnce.title = QStringLiteral("五页评价 第2页先答空列表一次");
    emptyOnce.pages = 5;
    emptyOnce.emptyListPage = 2;
    emptyOnce.emptyListTimes = 1;

    SampleItem longIds = tmallJson;
    longIds.id = QStringLiteral("580000000018");
    longIds.sellerId = QStringLiteral("3300000018");
    longIds.title = QStringLiteral("天猫 三页评价 十九位评价编号");
    longIds.pages = 3;
    // Rating ids become idBase + page * 1000 + index. For example, index 4 on page 2 gives
    // 1234567890123456000 + 2000 + 4 = 1234567890123458004, a nineteen-digit number that still
    // fits in a qint64.
    longIds.idBase = 1234567890123456000;

    SampleItem runOut = taobao;
    runOut.id = QStringLiteral("520000000019");
    runOut.sellerId = QStringLiteral("2200000019");
    runOut.title = QStringLiteral("两万条评价 只有前五条有信用和评分");
    // The RunOut form ignores the page number and serves runOutPage() with 20000 ratings.
    runOut.form = SampleItem::Form::RunOut;
    runOut.ratingsPerPage = 20000;
    runOut.pages = 1;

    // Items read through the rating API.
    SampleItem api = taobao;
    api.id = QStringLiteral("590000000020");
    api.sellerId = QStringLiteral("2200000020");
    api.title = QStringLiteral("三十页评价 评价接口");
    // Items copied from api are read through apiAnswer(). Their behaviour there is chosen by
    // apiFault, refusedFromPage, apiShortPage and apiRepeatingPage.
    api.pages = 30;

    SampleItem apiExpired = api;
    apiExpired.id = QStringLiteral("590000000021");
    apiExpired.title = QStringLiteral("评价接口 登录已失效");
    apiExpired.apiFault = SampleItem::ApiFault::SessionExpired;

    SampleItem apiRefusing = api;
    apiRefusing.id = QStringLiteral("590000000022");
    apiRefusing.title = QStringLiteral("评价接口 五页评价 第3页起拒绝访问");
    apiRefusing.pages = 5;
    apiRefusing.refusedFromPage = 3;

    SampleItem apiTokenFails = api;
    apiTokenFails.id = QStringLiteral("590000000023");
    apiTokenFails.title = QStringLiteral("评价接口 令牌总是失效");
    apiTokenFails.apiFault = SampleItem::ApiFault::TokenFails;

    SampleItem apiNoItemPage = api;
    apiNoItemPage.id = QStringLiteral("590000000024");
    apiNoItemPage.title = QStringLiteral("评价接口 商品页面读取失败");
    apiNoItemPage.pages = 2;
    // Only the item page fails, with an empty body; the API route does not check itemFault.
    apiNoItemPage.itemFault = SampleItem::Fault::Empty;

    // Today's lists: every nickname masked, a flag for the anonymous; also through the API.
    SampleItem today = tmallJson;
    today.id = QStringLiteral("550000000025");
    today.sellerId = QStringLiteral("3300000025");
    today.title = QStringLiteral("天猫 今日样式 买家昵称全部打码");
    today.pages = 3;
    // masked passes each generated list through maskNicknames(), in ratingPage() and apiAnswer()
    // alike. The TmallJson renderer is also given the flag.
    today.masked = true;

    // Every page lists the same anonymous buyer's default rating twenty times, on a day of
    // its own.
    SampleItem lookAlike = taobao;
    lookAlike.id = QStringLiteral("570000000026");
    lookAlike.sellerId = QStringLiteral("2200000026");
    lookAlike.title = QStringLiteral("三页评价 匿名买家的默认评价");
    lookAlike.lookAlike = true;

    SampleItem revising = taobaoJson;
    revising.id = QStringLiteral("570000000027");
    revising.sellerId = QStringLiteral("2200000027");
    revising.title = QStringLiteral("三页评价 第1页的差评再采集时已追评并改为好评");
    // The first read of page 1 shows a negative rating, and every later read shows it as positive
    // with a follow-up. The revised page is cached under its own key.
    revising.revisedAfterFirstRead = true;

    SampleItem apiShort = api;
    apiShort.id = QStringLiteral("590000000028");
    apiShort.title = QStringLiteral("评价接口 三页评价 第2页只有19条 仍有下一页");
    apiShort.pages = 3;
    // Page 2 of the API gets one rating fewer than ratingsPerPage, yet still reports a next page.
    apiShort.apiShortPage = 2;

    SampleItem apiRepeating = api;
    apiRepeating.id = QStringLiteral("590000000029");
    apiRepeating.title = QStringLiteral("评价接口 五页评价 第3页总是重复第2页");
    apiRepeating.pages = 5;
    apiRepeating.apiRepeatingPage = 3;

    return {taobao,     tmall,     untitled,     unrated,       large,         huge,
            taobaoJson, tmallJson, manyPages,    nullEnd,       emptyEnd,      repeating,
            refusing,   failing,   refusalWords, repeatingPage, emptyOnce,     longIds,
            runOut,     api,       apiExpired,   apiRefusing,   apiTokenFails, apiNoItemPage,
            today,      lookAlike, revising,     apiShort,      apiRepeating};
}

void SampleMarket::addItem(const SampleItem& item) {
    // Items are keyed by id, the value that both routes take from the query.
    items_.insert(item.id, item);
}

quint16 SampleMarket::start(quint16 port) {
    // Binds to the loopback address only, so the sample server is reachable just from this
    // machine.
    return listen(QHostAddress::LocalHost, port);
}

// The same text serves /gbk and /utf8, so those two routes differ only in encoding.
QString SampleMarket::sampleText() {
    return QStringLiteral("淘宝评价：质量很好，物流很快。");
}

// Builds the product page from which a fetcher reads the seller id and item id. Items with the
// tmall flag get a UTF-8 page that carries the seller id in a shop link and the item id in a setup
// script. Other items get a GBK page that declares its charset and puts both ids in the rating
// link. In both templates %1 is the seller id and %2 is the item id.
SampleMarket::Answer SampleMarket::itemPage(const SampleItem& item) const {
    // An empty item title yields no title element at all, rather than one holding only the site
    // name.
    auto title = [&item](const QString& site) {
        return item.title.isEmpty() ? QString()
                                    : QStringLiteral("<title>") + item.title + u'-' + site +
                                          QStringLiteral("</title>");
    };
    if (item.tmall) {
        const QString page =
            QStringLiteral("<!DOCTYPE html><html><head>") + title(QStringLiteral("tmall.com天猫")) +
            QStringLiteral("</head><body><div id=\"shop-info\" data-url=\"//store.tmall.com/"
                           "shop/view_shop.htm?user_number_id=%1\"></div><script>TShop.Setup({"
                           "\"itemDO\":{\"itemId\":\"%2\"},\"rateConfig\":\"cat=1&userid=%1;"
                           "from=detail\"});</script></body></html>")
                .arg(item.sellerId, item.id);
        return {200, "text/html", page.toUtf8(), {}};
    }
    const QString page =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"gbk\">") +
        title(QStringLiteral("淘宝网")) +
        QStringLiteral("</head><body><div class=\"tb-shop-rate\"><a href=\"//rate.taobao.com/"
                       "user-rate-sm-%1,%2.htm\">店铺动态评分</a></div><script>g_config={"
                       "itemId:'%2'};</script></body></html>")
            .arg(item.sellerId, item.id);
    return {200, "text/html", gbk(page), {}};
}

// Answers a rating-list request, with checks in a fixed order: a preset text, the no-ratings flag,
// the RunOut form, then the seller id and page number, then pages past the end. Only after those
// come the generated lists, which are rendered once per cache key and then reused.
SampleMarket::Answer SampleMarket::ratingPage(const SampleItem& item, const QString& sellerId,
                                              const QString& page) {
    const QByteArray type = "text/html;charset=GBK";
    if (!item.ratingText.isEmpty())
        return {200, type, gbk(item.ratingText), {}};
    if (item.noRatings)
        return {200, type, gbk(emptyRatingPage()), {}};
    if (item.form == SampleItem::Form::RunOut)
        return {200, type, gbk(runOutPage(item.ratingsPerPage)), {}};
    bool number = false;
    int current = page.toInt(&number);
    // A wrong seller id, or a page that is not a positive number, gets an empty loose list. A page
    // that is not a number is reported as page 0.
    if (sellerId != item.sellerId || !number || current < 1)
        return {200, type, gbk(::ratingPage({}, number ? current : 0, item.pages)), {}};
    using Form = SampleItem::Form;
    // This is the page count named in the JSON lists; claimedPages overrides pages when it is
    // positive.
    const int named = item.claimedPages > 0 ? item.claimedPages : item.pages;
    // Past the last page, each form ends its own way. JSON forms give an empty list, an item with
    // the null marker gives the empty rating page, and the loose form falls through with its last
    // page. For example, a loose item with 3 pages that is asked for page 5 serves page 3, cached
    // as page 3.
    if (current > item.pages) {
        if (item.form == Form::TaobaoJson)
            return {200, type, gbk(taobaoJsonPage({}, current, named)), {}};
        if (item.form == Form::TmallJson)
            return {200, type, gbk(tmallJsonPage({}, current, named)), {}};
        if (item.nullMarkerAfterLastPage)
            return {200, type, gbk(emptyRatingPage()), {}};
        // The loose list answers past its end with its last page again.
        current = item.pages;
    }
    // The counter is touched only for emptyListPage, because && stops before it otherwise. It is
    // post-incremented: with emptyListTimes 1, the first request sees 0 < 1 and gets an empty
    // list, and the second sees 1 and gets the real page.
    if (current == item.emptyListPage && emptyListsServed_[item.id]++ < item.emptyListTimes) {
        const QString empty = item.form == Form::TmallJson ? tmallJsonPage({}, current, named)
                                                           : taobaoJsonPage({}, current, named);
        return {200, type, gbk(empty), {}};
    }
    // A repeating page gives the page before's ratings, ids and all.
    const int listed = current == item.repeatingPage ? current - 1 : current;
    const QString key = item.id + u'/' + QString::number(listed);
    // firstPagesServed_ counts reads of page 1. The first read sees 0 and gets the original page;
    // every later read sees more and gets the revised one.
    const bool revised =
        item.revisedAfterFirstRead && current == 1 && firstPagesServed_[item.id]++ > 0;
    // Pages are cached per item and requested page, not per listed page, so a repeating page has
    // its own entry. The revised first page also gets its own entry.
    const QString cacheKey = item.id + u'/' + QString::number(current) +
                             (revised ? QStringLiteral("/revised") : QString());
    auto cached = ratingCache_.constFind(cacheKey);
    if (cached == ratingCache_.cend()) {
        // Seeding from the listed page's key makes a repeating page regenerate exactly the ratings
        // of the page before it.
        QList<SampleRating> ratings = generatedRatings(item.ratingsPerPage, unsigned(qHash(key)));
        if (item.lookAlike) {
            for (SampleRating& r : ratings) {
                r = SampleRating(QStringLiteral("此用户没有填写评价。"), QStringLiteral("t***1"),
                                 QStringLiteral("1"), QStringLiteral("0"), true);
                // Each listed page gets its own day, 28 minus the page number: page 1 gives 27 and
                // page 3 gives 25.
                r.date = QStringLiteral("2026-10-%1").arg(28 - listed, 2, 10, QLatin1Char('0'));
            }
        }
        // revised can only be true when current is 1. A page that repeats page 1 therefore shows
        // the original negative rating.
        if (item.revisedAfterFirstRead && listed == 1 && !ratings.isEmpty()) {
            SampleRating& first = ratings.first();
            first.comment = QStringLiteral("收到时杯盖是坏的");
            first.rating = revised ? QStringLiteral("1") : QStringLiteral("-1");
            first.followUp =
                revised ? QStringLiteral("追评：卖家补发了新杯盖,改成好评") : QString();
        }
        // These are the bases for rebuilt ids: 1300000000000 for the TaobaoJson form and
        // 3100000000000 for any other form.
        const double base = item.form == Form::TaobaoJson ? 1300000000000.0 : 3100000000000.0;
        // idBase wins when it is set. Otherwise only a repeating page rebuilds its ids, from the
        // listed page: on the TaobaoJson form, listed page 2 and index 0 give 1300000000000 +
        // 200000 = 1300000200000. Other pages keep the generated ids.
        for (qsizetype i = 0; i < ratings.size(); ++i) {
            if (item.idBase > 0)
                ratings[i].id = QString::number(item.idBase + listed * 1000 + i);
            else if (listed != current)
                ratings[i].id = QString::number(qint64(base + listed * 100000.0 + double(i)));
        }
        // Spread dates follow the listed page, so a repeating page also repeats the dates of the
        // page before.
        if (item.spread)
            spreadOut(ratings, listed, unsigned(qHash(key)));
        if (item.masked)
            maskNicknames(ratings);
        if (!item.markedComment.isEmpty() && !ratings.isEmpty())
            ratings.first().comment = item.markedComment;
        // Carries the last repeatedRatings ratings of the page before to the top of this page.
        // They are regenerated from that page's key, with ids rebuilt from current - 1. Because
        // each one is prepended in turn, they end up reversed: with 20 ratings and 2 carried,
        // indices 18 and 19 come out as 19 then 18.
        if (item.repeatedRatings > 0 && current > 1 && item.form != Form::Loose) {
            // New ratings pushed the last ones of the page before onto this one.
            const QString before = item.id + u'/' + QString::number(current - 1);
            QList<SampleRating> moved =
                generatedRatings(item.ratingsPerPage, unsigned(qHash(before)));
            const qsizetype from = moved.size() - item.repeatedRatings;
            for (qsizetype i = from; i < moved.size(); ++i) {
                moved[i].id = QString::number(qint64(base + (current - 1) * 100000.0 + double(i)));
                ratings.prepend(moved[i]);
            }
        }
        // Loose lists are given item.pages, while JSON lists are given the named count.
        const QString text = item.form == Form::TaobaoJson ? taobaoJsonPage(ratings, current, named)
                             : item.form == Form::TmallJson
                                 ? tmallJsonPage(ratings, current, named, item.masked)
                                 : ::ratingPage(ratings, current, item.pages);
        // Stored as GBK bytes; every later request for this key is answered with these bytes.
        cached = ratingCache_.insert(cacheKey, gbk(text));
    }
    return {200, type, *cached, {}};
}

// Writes the answer to the socket or, according to the fault, something in its place. Most faults
// build a replacement Answer and recurse with Fault::None, so ordinary replies all go through the
// single write below.
void SampleMarket::serve(QTcpSocket* socket, SampleItem::Fault fault, const Answer& answer,
                         const QByteArray& target) {
    using Fault = SampleItem::Fault;
    switch (fault) {
    case Fault::None:
        // One write: a head sent apart from a small body waits on the client's delayed ACK.
        socket->write(
            head(answer.status, answer.contentType, answer.body.size(), answer.extraHeaders) +
            answer.body);
        return;
    case Fault::ErrorStatus:
        // The given answer is dropped and replaced by a 500 error page.
        serve(socket, Fault::None,
              {500, "text/html;charset=UTF-8", "<html><body>500 服务器内部错误</body></html>", {}});
        return;
    // Nothing is written and the socket is left open, so the client can only time out.
    case Fault::NeverAnswer:
        return;
    case Fault::CloseMidBody:
        // The head announces the full length, but only half the body follows before the connection
        // closes: a 4096-byte body stops after 2048 bytes.
        socket->write(head(answer.status, answer.contentType, answer.body.size(), {}));
        socket->write(answer.body.left(answer.body.size() / 2));
        socket->disconnectFromHost();
        return;
    case Fault::Refusal:
        serve(socket, Fault::None, {200, "application/json;charset=UTF-8", kRefusal, {}});
        return;
    case Fault::Empty:
        // A 200 reply with Content-Length 0.
        serve(socket, Fault::None, {200, "text/html", {}, {}});
        return;
    case Fault::LoginRedirect:
        // The redirect names the login page, with the original target percent-encoded in its
        // query.
        serve(socket, Fault::None,
              {302,
               "text/plain",
               "moved",
               {{"Location", "https://login.taobao.com/member/login.jhtml?redirectURL=" +
                                 QUrl::toPercentEncoding(QString::fromLatin1(target))}}});
        return;
    case Fault::Hold:
        // Held answers wait until releaseHeld(); the QPointer lets that method skip sockets
        // deleted in the meantime.
        held_.append({QPointer<QTcpSocket>(socket), answer});
        return;
    case Fault::RedirectLoop:
        // Redirects the target to itself, so a client that keeps following redirects never gets a
        // page.
        serve(socket, Fault::None, {302, "text/plain", "moved", {{"Location", target}}});
        return;
    case Fault::Downgrade:
        // Sends the same target to downgradeHost over plain http.
        serve(socket, Fault::None,
              {302,
               "text/plain",
               "moved",
               {{"Location", "http://" + downgradeHost.toUtf8() + target}}});
        return;
    case Fault::BadCharset:
        // Keeps the status but prepends four fixed bytes to the body and labels the result UTF-8.
        serve(socket, Fault::None,
              {answer.status, "text/html;charset=UTF-8", "\xC3\x28\xFF\xFE" + answer.body, {}});
        return;
    case Fault::HugeLength:
        // Announces MaxAnnounced bytes but sends only the real body and leaves the socket open, so
        // the client waits for bytes that never come or rejects the length.
        socket->write(head(200, answer.contentType, MaxAnnounced, {}));
        socket->write(answer.body);
        return;
    case Fault::HugeStream:
        stream(socket);
        return;
    }
}

// Streams a body with no Content-Length and with Connection: close, so only a closed connection
// ends it. Each bytesWritten signal tops the pending output back up to about four 1 MiB chunks, so
// the buffer stays small however fast the client reads. The connection uses the socket as its
// context, so it ends with the socket.
void SampleMarket::stream(QTcpSocket* socket) {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
    const QByteArray chunk(1024 * 1024, 'x');
    auto more = [socket, chunk] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void SampleMarket::releaseHeld() {
    // Takes the list out before serving, so held_ is already empty while the loop runs, and a
    // second call finds nothing left to send.
    const auto held = std::exchange(held_, {});
    for (const auto& [socket, answer] : held) {
        if (socket)
            serve(socket, SampleItem::Fault::None, answer);
    }
}

// Records every request in requests, handled or not, with its encoded path, query and headers,
// then routes it by decoded path. Returning false leaves the request to missingHandler().
bool SampleMarket::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QUrl url = request.url();
    const QString query = url.query(QUrl::FullyEncoded);
    const QString target =
        url.path(QUrl::FullyEncoded) + (query.isEmpty() ? QString() : u'?' + query);
    requests.append({target, request.headers()});
    const QString path = url.path();
    const QUrlQuery params(url);
    using Fault = SampleItem::Fault;

    // Item pages and rating lists share one lookup. Rating lists take the id from auctionNumId and
    // item pages from id; an unknown id gets a 404.
    if (path == u"/item.htm" || path.endsWith(u"detail_rate.htm")) {
        const bool rating = path != u"/item.htm";
        const QString id =
            params.queryItemValue(rating ? QStringLiteral("auctionNumId") : QStringLiteral("id"));
        const auto item = items_.constFind(id);
        if (item == items_.cend()) {
            serve(socket, Fault::None, {404, "text/html", "<html>no such item</html>", {}});
        } else if (rating) {
            const QString page = params.queryItemValue(QStringLiteral("currentPage"));
            // A page-based fault overrides the item's ratingFault, tested in order: refusal, then
            // hold, then counted failures keyed on id and page text. A missing or non-numeric page
            // reads as 0 and so never reaches a positive threshold.
            Fault fault = item->ratingFault;
            if (item->refusedFromPage > 0 && page.toInt() >= item->refusedFromPage)
                fault = Fault::Refusal;
            else if (item->heldFromPage > 0 && page.toInt() >= item->heldFromPage)
                fault = Fault::Hold;
            else if (item->failures > 0 && page.toInt() == item->failingPage &&
                     failuresServed_[id + u'/' + page]++ < item->failures)
                fault = Fault::Empty;
            serve(socket, fault,
                  ratingPage(
                      *item, params.queryItemValue(QStringLiteral("userNumId"), QUrl::FullyDecoded),
                      params.queryItemValue(QStringLiteral("currentPage"), QUrl::FullyDecoded)),
                  target.toUtf8());
        } else {
            serve(socket, item->itemFault, itemPage(*item), target.toUtf8());
        }
    } else if (path == u"/h5/mtop.taobao.rate.detaillist.get/6.0/") {
        serve(socket, Fault::None, apiAnswer(request, target.toUtf8()));
    } else if (path.startsWith(u"/status/")) {
        // The status is the number after "/status/": /status/503 answers 503 with the body "error
        // page 503", and a non-number gives status 0.
        serve(socket, Fault::None,
              {path.mid(8).toInt(),
               "text/plain;charset=UTF-8",
               "error page " + path.mid(8).toUtf8(),
               {}});
    } else if (path == u"/redirect") {
        // Redirects to whatever the to parameter holds, fully decoded.
        serve(socket, Fault::None,
              {302,
               "text/plain",
               "moved",
               {{"Location",
                 params.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded).toUtf8()}}});
    } else if (path == u"/loop") {
        serve(socket, Fault::None, {302, "text/plain", "moved", {{"Location", "/loop"}}});
    } else if (path == u"/silent") {
        serve(socket, Fault::NeverAnswer, {});
    } else if (path == u"/cut") {
        // Announces 4096 bytes, sends 2048 and then closes the connection.
        serve(socket, Fault::CloseMidBody, {200, "text/plain", QByteArray(4096, 'x'), {}});
    } else if (path == u"/huge") {
        // Written directly rather than through serve(): announces MaxAnnounced bytes, sends 1 KiB
        // and leaves the connection open.
        socket->write(head(200, "text/plain", MaxAnnounced, {}));
        socket->write(QByteArray(1024, 'x'));
    } else if (path == u"/gbk") {
        serve(socket, Fault::None, {200, "text/plain; charset=GBK", gbk(sampleText()), {}});
    } else if (path == u"/zivuvizorov/vantor/jc.txt") {
        // The maker's update file: this version is the current one.
        serve(socket, Fault::None, {200, "text/plain", "V2", {}});
    } else if (path == u"/utf8") {
        serve(socket, Fault::None, {200, "text/plain", sampleText().toUtf8(), {}});
    } else {
        return false;
    }
    return true;
}

// Answers with an API failure code while issuing a fresh token in cookies. The token is the MD5
// hex of the number of tokens issued so far plus fixed text, so the first call hashes "0sample
// token" and each call gives a new token, which is remembered as valid. The first cookie appends
// an expiry one hour ahead in milliseconds; the second carries the SHA-1 hex of the token.
SampleMarket::Answer SampleMarket::tokenFailure(const QString& code) {
    const QByteArray token =
        QCryptographicHash::hash(QByteArray(QByteArray::number(apiTokens_.size()) + "sample token"),
                                 QCryptographicHash::Md5)
            .toHex();
    apiTokens_.insert(QString::fromLatin1(token));
    const QByteArray expiry = QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 3'600'000);
    const QByteArray check = QCryptographicHash::hash(token, QCryptographicHash::Sha1).toHex();
    return {200,
            "application/json;charset=UTF-8",
            apiFailure(code).toUtf8(),
            {{"Set-Cookie", "_m_h5_tk=" + token + '_' + expiry + "; Path=/; Max-Age=3600"},
             {"Set-Cookie", "_m_h5_tk_enc=" + check + "; Path=/; Max-Age=3600"}}};
}

// Imitates the signed rating API. Checks run in order: app key, API name and version, then the
// Elsewhere redirect, the token cookie, the signature, and finally the page and the item's faults.
// A client therefore needs a first call that fails and hands out a token, then a signed retry.
SampleMarket::Answer SampleMarket::apiAnswer(const QHttpServerRequest& request,
                                             const QByteArray& target) {
    const QByteArray type = "application/json;charset=UTF-8";
    const auto failure = [&type](const QString& ret) -> Answer {
        return {200, type, apiFailure(ret).toUtf8(), {}};
    };
    const QUrlQuery params(request.url());
    const auto value = [&params](const char* key) {
        return params.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    if (value("appKey") != apiAppKey || value("api") != u"mtop.taobao.rate.detaillist.get" ||
        value("v") != u"6.0")
        return failure(QStringLiteral("FAIL_SYS_ILLEGAL_ACCESS::非法请求"));
    QString token;
    // The last _m_h5_tk pair in the Cookie header wins, and only the part before its first '_' is
    // kept, which drops the expiry. The _m_h5_tk_enc pair does not match, because the prefix
    // includes '='.
    for (QByteArray pair : request.value("Cookie").split(';')) {
        pair = pair.trimmed();
        if (pair.startsWith("_m_h5_tk="))
            token = QString::fromLatin1(pair.mid(9).split('_').first());
    }
    const QJsonObject data = QJsonDocument::fromJson(value("data").toUtf8()).object();
    const auto item = items_.constFind(data.value(QStringLiteral("auctionNumId")).toString());
    // This redirect comes before any token check, so such an item is answered only through
    // downgradeHost.
    if (item != items_.cend() && item->apiFault == SampleItem::ApiFault::Elsewhere &&
        request.value("Host") != downgradeHost.toUtf8())
        return {302,
                "text/plain",
                "moved",
                {{"Location", "http://" + downgradeHost.toUtf8() + target}}};
    if (token.isEmpty())
        return tokenFailure(QStringLiteral("FAIL_SYS_TOKEN_EMPTY::令牌为空"));
    const bool tokenFails =
        item != items_.cend() && item->apiFault == SampleItem::ApiFault::TokenFails;
    // An unknown token gets a new one. With TokenFails every request gets a new token, so the
    // client never gets past this point.
    if (!apiTokens_.contains(token) || tokenFails)
        return tokenFailure(QStringLiteral("FAIL_SYS_TOKEN_EXOIRED::令牌过期"));
    // The signature is the MD5 hex of token, t, appKey and data joined with '&', using decoded
    // values. Any other sign is refused.
    const QString signed_ =
        token + u'&' + value("t") + u'&' + value("appKey") + u'&' + value("data");
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash(signed_.toUtf8(), QCryptographicHash::Md5).toHex());
    if (value("sign") != sign)
        return failure(QStringLiteral("FAIL_SYS_ILLEGAL_ACCESS::非法请求"));
    const int page = data.value(QStringLiteral("pageNo")).toInt();
    // An unknown item, or a page below 1, still gets a well-formed empty page with no next page.
    if (item == items_.cend() || page < 1)
        return {200, type, apiJsonPage({}, page, false).toUtf8(), {}};
    if (item->apiFault == SampleItem::ApiFault::SessionExpired)
        return failure(QStringLiteral("FAIL_SYS_SESSION_EXPIRED::Session过期"));
    if (item->apiFault == SampleItem::ApiFault::UserValidate)
        return failure(QStringLiteral("FAIL_SYS_USER_VALIDATE::请验证身份"));
    // This check comes after the signature, so only a correctly signed request for a late page
    // meets the refusal.
    if (item->refusedFromPage > 0 && page >= item->refusedFromPage)
        return failure(QStringLiteral("RGV587_ERROR::SM::哎哟喂,被挤爆啦,请稍后重试"));
    // A repeating page gives the page before's ratings, ids and all.
    const int listed = page == item->apiRepeatingPage ? page - 1 : page;
    // Pages past the end give an empty list. The seed key contains "/api/", so API ratings differ
    // from the HTML list of the same page. apiShortPage loses one rating; for example, 20 becomes
    // 19.
    QList<SampleRating> ratings =
        page > item->pages
            ? QList<SampleRating>()
            : generatedRatings(item->ratingsPerPage - (page == item->apiShortPage ? 1 : 0),
                               unsigned(qHash(item->id + u"/api/" + QString::number(listed))));
    // A repeating page rebuilds its ids from the listed page: listed page 2 and index 3 give
    // 4100000000000 + 200000 + 3 = 4100000200003.
    if (listed != page) {
        for (qsizetype i = 0; i < ratings.size(); ++i)
            ratings[i].id = QString::number(4100000000000 + listed * 100000 + i);
    }
    if (item->masked)
        maskNicknames(ratings);
    // A next page is reported while page < pages: with 30 pages, page 29 reports one and page 30
    // does not. A short page still reports one.
    return {200, type, apiJsonPage(ratings, page, page < item->pages).toUtf8(), {}};
}

// Every request that handleRequest() does not route gets a plain 404 through the normal write
// path.
void SampleMarket::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    serve(socket, SampleItem::Fault::None, {404, "text/html", "<html>not found</html>", {}});
}
