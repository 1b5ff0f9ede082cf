/*
 * Builds rating-page bodies in the marketplace's formats from lists of SampleRating, plus
 * deterministic generated ratings and a nickname mask for the sample marketplace and tests. The
 * loose list and the rating API's answer are put together as text, so values go in exactly as
 * given. The Taobao and Tmall lists are built as QJsonObject, so the JSON writer escapes their
 * text, and are then wrapped in their JSONP callbacks. A missing id, date or variant is made from
 * the page number and the place, so the same input always gives the same page.
 */
#include "tools/SamplePages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// The day is 10 + place % 18, so places cycle through days 10 to 27; place 20 gives day 12.
QString dateOf(qsizetype i) {
    return QStringLiteral("2026-11-%1 20:13:05").arg(10 + int(i % 18));
}

// Some entries hold a backslash escape, an HTML entity or a tag as literal text. The text-built
// writers insert them unescaped, so they reach the page raw.
const char16_t* const kWords[] = {u"宝贝收到了,质量很好",
                                  u"物流很快",
                                  u"和描述的一样",
                                  u"颜色有点色差",
                                  u"客服态度不错&hellip;",
                                  u"包装完好无损",
                                  u"性价比很高",
                                  u"会回购的\\n",
                                  u"尺码偏小一点",
                                  u"这套衣服非常好,价格也实惠,穿上很合适",
                                  u"一般般吧",
                                  u"<br/>追加：用了一周还行",
                                  u"\\u0001不满意",
                                  u"送给朋友的,朋友很喜欢"};

// What 中评 and 差评 buyers write: a few complaints, some of them about the same thing.
const char16_t* const kComplaints[] = {
    u"尺码偏小,建议拍大一码", u"尺码偏大,穿着松垮",         u"洗了一次就起球了",
    u"起球很严重&hellip;",    u"掉色严重,把别的衣服都染了", u"物流太慢了,一个星期才到",
    u"发货速度慢,催了好几次", u"客服态度很差,问了半天不回", u"客服敷衍,不给退换",
    u"做工粗糙,线头很多",     u"面料很薄,有点透",           u"和图片不符,颜色差别很大",
    u"包装破损,盒子都压扁了", u"有股刺鼻的味道\\n洗了还有", u"质量一般,对不起这个价格",
    u"拉链坏了,用了两天",     u"保温效果差,半天就凉了",     u"杯盖漏水,放包里全湿了"};

// Used only for 中评 and 差评 ratings that already had a follow-up.
const char16_t* const kComplaintFollowUps[] = {u"追评：又洗了两次,起球更厉害了",
                                               u"追评：联系客服到现在也没有回复",
                                               u"追评：掉色越来越严重", u"追评：退货了,物流又慢"};

} // namespace

// Writes rateListInfo with the page numbers and this page's record count, then one record per
// rating, then maxPage again after the list.
QString ratingPage(const QList<SampleRating>& ratings, int currentPage, int maxPage) {
    QString page;
    // Only a capacity hint: 200 plus 720 per rating, e.g. 20 ratings reserve 14,600 characters.
    page.reserve(200 + ratings.size() * 720);
    page += QStringLiteral("TB.detailRate = {\"rateListInfo\":{\"currentPageNum\":%1,"
                           "\"lastPage\":%2,\"paginator\":{\"items\":%3},\"rateList\":[")
                .arg(currentPage)
                .arg(maxPage)
                .arg(ratings.size());
    // Ids count up from here within each page, so the same place on every page gets the same id.
    qint64 id = 250000000000;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const SampleRating& r = ratings[i];
        if (i > 0)
            page += u',';
        // Each arg() fills the lowest-numbered marker left, with every occurrence of it. %1
        // (anony) and %8 (sku and auctionSku) therefore each get one value twice. Rating and
        // credit go in unquoted, as raw JSON values.
        page +=
            QStringLiteral("{\"aliMallSeller\":false,\"anony\":%1,\"appendComment\":null,"
                           "\"attributes\":\"\",\"attributesMap\":{\"worth\":\"1\"},\"photos\":[],"
                           "\"videoList\":[],\"serviceRateContent\":\"\",\"userVipLevel\":0,"
                           "\"userVipPic\":\"\",\"buyCount\":1,\"cmsSource\":\"天猫\","
                           "\"fromMall\":true,\"fromMemory\":0,\"goldUser\":false,\"auction\":{"
                           "\"aucNumId\":\"\",\"sku\":%8,\"title\":\"\"},\"auctionSku\":%8,"
                           "\"content\":\"\",\"id\":%2,\"rateContent\":%3,\"rateDate\":%4,"
                           "\"reply\":\"\",\"displayUserNick\":%5,"
                           "\"displayUserNumId\":\"\",\"displayUserRateLink\":\"\","
                           "\"tamllSweetLevel\":0,\"rateResult\":%6,\"useful\":true,"
                           "\"dispalyRateSum\":%7,\"tradeEndTime\":1731934385000,"
                           "\"anony\":%1}")
                .arg(r.anonymous ? u"true" : u"false")
                .arg(id++)
                .arg(quoted(r.comment))
                .arg(quoted(r.date.isEmpty() ? dateOf(i) : r.date))
                .arg(quoted(r.nick))
                .arg(r.rating)
                .arg(r.credit)
                .arg(quoted(r.variant.isEmpty() ? QStringLiteral("颜色分类:黑色;尺码:XL")
                                                : r.variant));
    }
    page += QStringLiteral("]},\"maxPage\":%1,\"watershed\":100}").arg(maxPage);
    return page;
}

namespace {
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// An id as a JSON number: whole ones keep every digit.
QJsonValue idValue(const QString& id) {
    bool whole = false;
    const qint64 number = id.toLongLong(&whole);
    return whole ? QJsonValue(number) : QJsonValue(id.toDouble());
}

} // namespace

QString taobaoJsonPage(const QList<SampleRating>& ratings, int currentPage, int maxPage) {
    QJsonArray comments;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const SampleRating& r = ratings[i];
        // Without an id, rateId is 1300000000000 + page * 100000 + place as a double; page 2,
        // place 3 gives 1300000200003, which a double holds exactly.
        QJsonObject item{
            {QStringLiteral("rateId"),
             r.id.isEmpty() ? 1300000000000.0 + currentPage * 100000.0 + double(i) : idValue(r.id)},
            {QStringLiteral("content"), r.comment},
            {QStringLiteral("date"), r.date.isEmpty() ? dateOf(i) : r.date},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("nick"), r.nick},
                                                 {QStringLiteral("rank"), r.credit.toInt()},
                                                 {QStringLiteral("anony"), r.anonymous}}},
            {QStringLiteral("auction"),
             QJsonObject{{QStringLiteral("sku"), r.variant.isEmpty()
                                                     ? QStringLiteral("颜色分类:白色;尺码:L")
                                                     : r.variant}}},
        };
        // Even places give "rate" as a number through toInt, which turns text that is no number
        // into 0; odd places give the raw text as a JSON string.
        if (i % 2 == 0)
            item.insert(QStringLiteral("rate"), r.rating.toInt());
        else
            item.insert(QStringLiteral("rate"), r.rating);
        // With a follow-up, places 0 and 1 of each four use an "append" object and places 2 and 3
        // use an "appendList" array; without one, "append" is null.
        if (!r.followUp.isEmpty() && i % 4 < 2)
            item.insert(QStringLiteral("append"),
                        QJsonObject{{QStringLiteral("content"), r.followUp}});
        else if (!r.followUp.isEmpty())
            item.insert(QStringLiteral("appendList"),
                        QJsonArray{QJsonObject{{QStringLiteral("content"), r.followUp}}});
        else
            item.insert(QStringLiteral("append"), QJsonValue::Null);
        comments.append(item);
    }
    const QJsonObject top{{QStringLiteral("qnaDisabled"), true},
                          {QStringLiteral("watershed"), 100},
                          {QStringLiteral("currentPageNum"), currentPage},
                          {QStringLiteral("maxPage"), maxPage},
                          {QStringLiteral("comments"), comments}};
    return QStringLiteral("jsonp_tbcrate_reviews_list(") + json(top) + QStringLiteral(")");
}

QString tmallJsonPage(const QList<SampleRating>& ratings, int currentPage, int lastPage,
                      bool creditPoints) {
    QJsonArray list;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const SampleRating& r = ratings[i];
        // The default id is the same as in the Taobao list, on a 3100000000000 base. The sweet
        // level is the credit modulo 6, so a credit of 4321 gives level 1.
        QJsonObject item{
            {QStringLiteral("id"),
             r.id.isEmpty() ? 3100000000000.0 + currentPage * 100000.0 + double(i) : idValue(r.id)},
            {QStringLiteral("displayUserNick"), r.nick},
            {QStringLiteral("rateContent"), r.comment},
            {QStringLiteral("tamllSweetLevel"), r.credit.toInt() % 6},
            {QStringLiteral("rateDate"), r.date.isEmpty() ? dateOf(i) : r.date},
            {QStringLiteral("auctionSku"),
             r.variant.isEmpty() ? QStringLiteral("净含量:250ml*24") : r.variant},
            {QStringLiteral("anony"), r.anonymous},
        };
        // Points are present only when asked for; the level is always written.
        if (creditPoints)
            item.insert(QStringLiteral("displayRateSum"), r.credit.toInt());
        // A rating without a follow-up gets an empty string here, not null.
        item.insert(QStringLiteral("appendComment"),
                    r.followUp.isEmpty()
                        ? QJsonValue(QString())
                        : QJsonValue(QJsonObject{{QStringLiteral("content"), r.followUp}}));
        list.append(item);
    }
    // "items" counts only this page's ratings.
    const QJsonObject detail{
        {QStringLiteral("paginator"), QJsonObject{{QStringLiteral("items"), int(ratings.size())},
                                                  {QStringLiteral("page"), currentPage},
                                                  {QStringLiteral("lastPage"), lastPage}}},
        {QStringLiteral("rateList"), list}};
    return QStringLiteral("jsonp128(") + json(QJsonObject{{QStringLiteral("rateDetail"), detail}}) +
           QStringLiteral(")");
}

QString apiJsonPage(const QList<SampleRating>& ratings, int page, bool hasNext) {
    // Written by hand: skuMap's members keep the order a page gives them, which is not key order.
    QString list;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const SampleRating& r = ratings[i];
        // The default id is the integer 4100000000000 + page * 100000 + place, written unquoted. A
        // set id is inserted as it stands.
        const QString id =
            r.id.isEmpty() ? QString::number(4100000000000 + page * 100000 + i) : r.id;
        // Every value is a quoted string inserted without escaping. feedbackDate always comes from
        // the place and ignores the rating's own date.
        QString item = QStringLiteral("{\"id\":") + id + QStringLiteral(",\"userNick\":") +
                       quoted(r.nick) + QStringLiteral(",\"feedback\":") + quoted(r.comment) +
                       QStringLiteral(",\"rateType\":") + quoted(r.rating) +
                       QStringLiteral(",\"feedbackDate\":") + quoted(dateOf(i)) +
                       QStringLiteral(",\"userStar\":") + quoted(r.credit) +
                       QStringLiteral(",\"annoy\":") +
                       quoted(r.anonymous ? QStringLiteral("1") : QStringLiteral("0"));
        // Even places name the variant in skuValueStr, odd places in skuMap, with 尺码 before 颜色分类.
        item += i % 2 == 0 ? QStringLiteral(",\"skuValueStr\":\"颜色分类:黑色;尺码:XL\"")
                           : QStringLiteral(",\"skuMap\":{\"尺码\":\"L\",\"颜色分类\":\"白色\"}");
        if (!r.followUp.isEmpty())
            item += QStringLiteral(",\"appendedFeed\":{\"appendedFeedback\":") +
                    quoted(r.followUp) + u'}';
        // Each item is left open above so that appendedFeed can be added; its closing brace is
        // added here.
        if (i > 0)
            list += u',';
        list += item + u'}';
    }
    // hasNext is written as the string "true" or "false", not as a JSON boolean.
    const QString data = QStringLiteral("{\"hasNext\":") +
                         (hasNext ? QStringLiteral("\"true\"") : QStringLiteral("\"false\"")) +
                         QStringLiteral(",\"rateList\":[") + list + QStringLiteral("]}");
    return QStringLiteral("mtopjsonp1({\"api\":\"mtop.taobao.rate.detaillist.get\",\"data\":") +
           data + QStringLiteral(",\"ret\":[\"SUCCESS::调用成功\"],\"v\":\"6.0\"})");
}

// The answer holds an empty data object and a ret array with just the given text.
QString apiFailure(const QString& ret) {
    const QJsonObject top{
        {QStringLiteral("api"), QStringLiteral("mtop.taobao.rate.detaillist.get")},
        {QStringLiteral("data"), QJsonObject{}},
        {QStringLiteral("ret"), QJsonArray{ret}},
        {QStringLiteral("v"), QStringLiteral("6.0")}};
    return QStringLiteral("mtopjsonp1(") + json(top) + u')';
}

// Has no page numbers and no wrapper beyond the TB.detailRate assignment; nicknames run 买家1号, 买家2号
// and so on.
QString runOutPage(int records) {
    QString page = QStringLiteral("TB.detailRate = {\"rateListInfo\":{\"rateList\":[");
    page.reserve(page.size() + records * 60);
    for (int i = 0; i < records; ++i) {
        if (i > 0)
            page += u',';
        page += QStringLiteral("{\"displayUserNick\":\"买家%1号\",\"anony\":false").arg(i + 1);
        // The first five records get credit i * 7 (0, 7, 14, 21, 28) and rating 1; from the sixth
        // on, a record has only its nickname and anony.
        if (i < 5)
            page += QStringLiteral(",\"dispalyRateSum\":%1,\"rateResult\":1").arg(i * 7);
        page += u'}';
    }
    return page + QStringLiteral("]}}");
}

// A bare object with maxPage 0 and comments null, without the JSONP wrapper or rateListInfo.
QString emptyRatingPage() {
    return QStringLiteral(
        "{\"watershed\":100,\"maxPage\":0,\"currentPageNum\":0,\"comments\":null}");
}

void maskNicknames(QList<SampleRating>& ratings) {
    // Subtracting 1 from std::size drops the terminating null, so indexing wraps over the 16 and 8
    // visible characters.
    static constexpr char16_t kChinese[] = u"寒炙小雨晴天木子风月花开星辰云朵";
    static constexpr char16_t kLatin[] = u"abcdtxyz";
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        // Picks the character at (place * step) modulo the length. Place 1 in Chinese form takes
        // characters 7 and 3; place 2 in Latin form takes index 10 % 8 = 2, giving "c**2".
        const auto at = [i](QStringView from, int step) { return from[(i * step) % from.size()]; };
        const QStringView chinese(kChinese, std::size(kChinese) - 1);
        const QStringView latin(kLatin, std::size(kLatin) - 1);
        // Places 2, 5, 8 and so on get the Latin form and the rest get the Chinese form; anonymous
        // flags are left as they were.
        if (i % 3 == 2)
            ratings[i].nick = at(latin, 5) + QStringLiteral("**") + QString::number(i % 10);
        else
            ratings[i].nick = at(chinese, 7) + QStringLiteral("***") + at(chinese, 3);
    }
}

// The generator is seeded with `seed`, so the same count and seed always give the same ratings.
QList<SampleRating> generatedRatings(int count, unsigned seed) {
    QRandomGenerator rng(seed);
    QList<SampleRating> out;
    out.reserve(count);
    const int words = int(std::size(kWords));
    for (int i = 0; i < count; ++i) {
        SampleRating r;
        // Each comment has two to four words, joined by a full-width comma, and a word may repeat.
        const int parts = 2 + int(rng.bounded(3));
        for (int p = 0; p < parts; ++p) {
            if (p > 0)
                r.comment += u'，';
            r.comment += QString::fromUtf16(kWords[rng.bounded(words)]);
        }
        // One rating in four is anonymous, and its nickname keeps only the first and last
        // characters, e.g. 买***号.
        r.anonymous = rng.bounded(4) == 0;
        const QString base = QStringLiteral("买家%1号").arg(i + 1);
        r.nick = r.anonymous ? base.left(1) + QStringLiteral("***") + base.right(1) : base;
        // roll is 0 to 19: 0–15 give "1" (80%), 16–17 give "0" and 18–19 give "-1".
        const quint32 roll = rng.bounded(20);
        r.rating = roll < 16   ? QStringLiteral("1")
                   : roll < 18 ? QStringLiteral("0")
                               : QStringLiteral("-1");
        r.credit = QString::number(rng.bounded(5000));
        // Places 0, 3, 6 and so on get a follow-up.
        if (i % 3 == 0)
            r.followUp = QStringLiteral("追评：用了一个月，还不错");
        // A 中评 or 差评 rating's comment becomes one to three complaints. The second generator's seed
        // mixes in the place, so each rating draws its own. The follow-up is swapped only when the
        // rating already had one.
        if (roll >= 16) {
            // Drawn apart, so that the other fields stay what they were for the seed.
            QRandomGenerator said(seed ^ (quint32(i) * 2654435761u));
            r.comment.clear();
            const int complaints = 1 + int(said.bounded(3));
            for (int p = 0; p < complaints; ++p) {
                if (p > 0)
                    r.comment += u'，';
                r.comment +=
                    QString::fromUtf16(kComplaints[said.bounded(int(std::size(kComplaints)))]);
            }
            if (!r.followUp.isEmpty())
                r.followUp = QString::fromUtf16(
                    kComplaintFollowUps[said.bounded(int(std::size(kComplaintFollowUps)))]);
        }
        out.append(r);
    }
    return out;
}
