#include "collect/RatingForms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace ratingforms {

namespace {

// A JSON value as the text a cell shows: strings as they stand, whole numbers in digits.
QString text(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A page number, from a number or a string of digits; none otherwise.
std::optional<qint64> pageNumber(const QJsonValue& value) {
    bool ok = false;
    const qint64 number = text(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

LastPage lastPageOf(qsizetype ratings, const QJsonValue& current, const QJsonValue& last) {
    if (ratings == 0)
        return LastPage::Yes;
    const std::optional<qint64> page = pageNumber(current);
    const std::optional<qint64> lastPage = pageNumber(last);
    if (!page || !lastPage)
        return LastPage::Unknown;
    return *page >= *lastPage ? LastPage::Yes : LastPage::No;
}

Rating taobaoRating(const QJsonObject& item) {
    Rating r;
    const QJsonObject user = item.value(u"user").toObject();
    r.nick = text(user.value(u"nick"));
    r.comment = text(item.value(u"content"));
    r.rating = text(item.value(u"rate"));
    r.credit = text(user.value(u"rank"));
    r.date = text(item.value(u"date"));
    r.variant = text(item.value(u"auction").toObject().value(u"sku"));
    const QJsonValue append = item.value(u"append");
    if (append.isObject())
        r.followUp = text(append.toObject().value(u"content"));
    if (r.followUp.isEmpty()) {
        const QJsonArray appends = item.value(u"appendList").toArray();
        if (!appends.isEmpty())
            r.followUp = text(appends.first().toObject().value(u"content"));
    }
    r.id = text(item.value(u"rateId"));
    return r;
}

Rating tmallRating(const QJsonObject& item) {
    Rating r;
    r.nick = text(item.value(u"displayUserNick"));
    r.comment = text(item.value(u"rateContent"));
    r.credit = text(item.value(u"tamllSweetLevel"));
    r.date = text(item.value(u"rateDate"));
    r.variant = text(item.value(u"auctionSku"));
    const QJsonValue append = item.value(u"appendComment");
    if (append.isObject())
        r.followUp = text(append.toObject().value(u"content"));
    r.id = text(item.value(u"id"));
    return r;
}

} // namespace

std::optional<JsonList> readJsonList(QStringView page) {
    // Both forms name their list near the top; other pages are not parsed at all.
    if (!page.contains(u"\"comments\"") && !page.contains(u"\"rateDetail\""))
        return std::nullopt;
    const qsizetype first = page.indexOf(u'{');
    const qsizetype last = page.lastIndexOf(u'}');
    if (first < 0 || last < first)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(page.sliced(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    JsonList list;
    if (top.value(u"comments").isArray()) {
        list.form = Form::TaobaoJson;
        const QJsonArray comments = top.value(u"comments").toArray();
        list.ratings.reserve(comments.size());
        for (const QJsonValue& item : comments)
            list.ratings.append(taobaoRating(item.toObject()));
        list.lastPage =
            lastPageOf(list.ratings.size(), top.value(u"currentPageNum"), top.value(u"maxPage"));
        return list;
    }
    const QJsonObject detail = top.value(u"rateDetail").toObject();
    if (detail.value(u"rateList").isArray()) {
        list.form = Form::TmallJson;
        const QJsonArray rates = detail.value(u"rateList").toArray();
        list.ratings.reserve(rates.size());
        for (const QJsonValue& item : rates)
            list.ratings.append(tmallRating(item.toObject()));
        const QJsonObject paginator = detail.value(u"paginator").toObject();
        list.lastPage =
            lastPageOf(list.ratings.size(), paginator.value(u"page"), paginator.value(u"lastPage"));
        return list;
    }
    return std::nullopt;
}

} // namespace ratingforms
