#include "tools/SamplePages.h"

#include <QRandomGenerator>

namespace {

QString quoted(const QString& text) { return u'"' + text + u'"'; }

const char16_t* const kWords[] = {
    u"宝贝收到了,质量很好",  u"物流很快",          u"和描述的一样",   u"颜色有点色差",
    u"客服态度不错&hellip;", u"包装完好无损",      u"性价比很高",     u"会回购的\\n",
    u"尺码偏小一点",         u"这套衣服非常好,价格也实惠,穿上很合适", u"一般般吧",
    u"<br/>追加：用了一周还行", u"\\u0001不满意",  u"送给朋友的,朋友很喜欢"};

} // namespace

QString ratingPage(const QList<SampleRating>& ratings, int currentPage, int maxPage) {
    QString page;
    page.reserve(200 + ratings.size() * 720);
    page += QStringLiteral("TB.detailRate = {\"rateListInfo\":{\"currentPageNum\":%1,"
                           "\"lastPage\":%2,\"paginator\":{\"items\":%3},\"rateList\":[")
                .arg(currentPage)
                .arg(maxPage)
                .arg(ratings.size());
    qint64 id = 250000000000;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const SampleRating& r = ratings[i];
        if (i > 0)
            page += u',';
        page += QStringLiteral("{\"aliMallSeller\":false,\"anony\":%1,\"appendComment\":null,"
                               "\"attributes\":\"\",\"attributesMap\":{\"worth\":\"1\"},\"photos\":[],"
                               "\"videoList\":[],\"serviceRateContent\":\"\",\"userVipLevel\":0,"
                               "\"userVipPic\":\"\",\"buyCount\":1,\"cmsSource\":\"天猫\","
                               "\"fromMall\":true,\"fromMemory\":0,\"goldUser\":false,\"auction\":{\"aucNumId\":\"\",\"sku\":"
                               "\"颜色分类:黑色;尺码:XL\",\"title\":\"\"},\"content\":\"\","
                               "\"id\":%2,\"rateContent\":%3,\"rateDate\":\"2026-11-%4 "
                               "20:13:05\",\"reply\":\"\",\"displayUserNick\":%5,"
                               "\"displayUserNumId\":\"\",\"displayUserRateLink\":\"\","
                               "\"tamllSweetLevel\":0,\"rateResult\":%6,\"useful\":true,"
                               "\"dispalyRateSum\":%7,\"tradeEndTime\":1731934385000,"
                               "\"anony\":%1}")
                    .arg(r.anonymous ? u"true" : u"false")
                    .arg(id++)
                    .arg(quoted(r.comment))
                    .arg(10 + int(i % 18))
                    .arg(quoted(r.nick))
                    .arg(r.rating)
                    .arg(r.credit);
    }
    page += QStringLiteral("]},\"maxPage\":%1,\"watershed\":100}").arg(maxPage);
    return page;
}

QString emptyRatingPage() {
    return QStringLiteral(
        "{\"watershed\":100,\"maxPage\":0,\"currentPageNum\":0,\"comments\":null}");
}

QList<SampleRating> generatedRatings(int count, unsigned seed) {
    QRandomGenerator rng(seed);
    QList<SampleRating> out;
    out.reserve(count);
    const int words = int(std::size(kWords));
    for (int i = 0; i < count; ++i) {
        SampleRating r;
        const int parts = 2 + int(rng.bounded(3));
        for (int p = 0; p < parts; ++p) {
            if (p > 0)
                r.comment += u'，';
            r.comment += QString::fromUtf16(kWords[rng.bounded(words)]);
        }
        r.anonymous = rng.bounded(4) == 0;
        const QString base = QStringLiteral("买家%1号").arg(i + 1);
        r.nick = r.anonymous ? base.left(1) + QStringLiteral("***") + base.right(1) : base;
        const quint32 roll = rng.bounded(20);
        r.rating = roll < 16 ? QStringLiteral("1") : roll < 18 ? QStringLiteral("0")
                                                                : QStringLiteral("-1");
        r.credit = QString::number(rng.bounded(5000));
        out.append(r);
    }
    return out;
}
