/*
 * Builds signed page addresses for the rating API and reads its JSONP answers into Answer values.
 * pageAddress puts dataText's JSON into the query and signs it with sign over the unencoded data.
 * readAnswer checks the callback wrapper and takes the object inside. answerOf then maps the ret
 * code to a kind, and only a SUCCESS answer whose list holds rating objects becomes a Page.
 */
#include "collect/RatingApi.h"

#include "collect/JsonValue.h"
#include "net/Session.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

namespace ratingapi {

namespace {

using jsonvalue::FastValue;
using jsonvalue::QtValue;

// `text` as a JSON string, quotes and escapes included.
QString jsonString(QStringView text) {
    // QJsonDocument serialises only arrays and objects, so the text goes into a one-element array.
    // The text a"b comes out as "a\"b", quotes included.
    const QByteArray array =
        QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact);
    // ["..."]: the brackets go.
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

QString encoded(QStringView text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toString()));
}

template <typename Value> Rating ratingOf(const Value& item, const QDate& today) {
    Rating r;
    r.nickname = item["userNick"].text();
    r.comment = item["feedback"].text();
    r.grade = gradeOf(item["rateType"].text());
    r.dateText = item["feedbackDate"].text();
    r.date = dateOf(r.dateText, today);
    r.variant = item["skuValueStr"].text();
    // Without skuValueStr, the variant is built from the skuMap member values joined by ';', for
    // example "Red;XL".
    if (r.variant.isEmpty()) {
        QStringList values;
        item["skuMap"].forEachMember([&values](const Value& value) { values << value.text(); });
        r.variant = values.join(u';');
    }
    r.followUp = item["appendedFeed"]["appendedFeedback"].text();
    r.id = item["id"].text();
    r.credit = item["userStar"].text();
    r.anonymous = flagOf(item["annoy"].text());
    return r;
}

// A rating object: an object with at least one of a rating's fields.
template <typename Value> bool isRating(const Value& item) {
    if (!item.isObject())
        return false;
    for (const char* field : {"id", "userNick", "feedback", "rateType", "feedbackDate", "userStar",
                              "skuValueStr", "skuMap", "appendedFeed"})
        if (item[field].exists())
            return true;
    return false;
}

template <typename Value> Answer answerOf(const Value& top, const QDate& today) {
    Answer answer;
    const QString ret = top["ret"].first().text();
    const qsizetype codeEnd = ret.indexOf(u"::");
    // The code is the part before "::", so "FAIL_SYS_SESSION_EXPIRED::msg" gives
    // "FAIL_SYS_SESSION_EXPIRED". A ret without "::" is the code whole, and an empty ret gives an
    // empty code.
    answer.code = codeEnd < 0 ? ret : ret.first(codeEnd);
    using Kind = Answer::Kind;
    // "EXOIRED" is the marketplace's own spelling.
    if (answer.code == u"FAIL_SYS_TOKEN_EMPTY" || answer.code == u"FAIL_SYS_TOKEN_EXOIRED") {
        answer.kind = Kind::TokenFailure;
        return answer;
    }
    if (answer.code == u"FAIL_SYS_SESSION_EXPIRED") {
        answer.kind = Kind::SessionExpired;
        return answer;
    }
    if (answer.code == u"RGV587_ERROR" || answer.code == u"FAIL_SYS_USER_VALIDATE") {
        answer.kind = Kind::Refused;
        return answer;
    }
    // Any other code leaves kind NotUnderstood with the code kept, as does a SUCCESS whose data
    // forEachMember rejects.
    if (answer.code != u"SUCCESS")
        return answer;
    const Value data = top["data"];
    if (!data.forEachMember([](const Value&) {}))
        return answer;
    const Value list = data["rateList"];
    // An item without ratings may leave the list out.
    if (list.exists() && !list.isNull() && !list.forEachItem([&](const Value& item) {
            // Every entry is still read, but the first entry failing isRating names its 1-based
            // position: a number as the third entry gives "entry 3 is not a rating".
            if (answer.fault.isEmpty() && !isRating(item))
                answer.fault =
                    QStringLiteral("entry %1 is not a rating").arg(answer.ratings.size() + 1);
            answer.ratings << ratingOf(item, today);
        }))
        return answer;
    // A fault empties the ratings, so the answer carries no partial page and kind stays
    // NotUnderstood.
    if (!answer.fault.isEmpty()) {
        answer.ratings.clear();
        return answer;
    }
    answer.kind = Kind::Page;
    const std::optional<bool> more = flagOf(data["hasNext"].text());
    // hasNext decides when it reads as a flag. Otherwise a page of 20 ratings counts as not ended
    // and one of 19 as ended. moreNamed is false when hasNext is missing.
    answer.listEnded = more ? !*more : answer.ratings.size() < PageSize;
    answer.moreNamed = more.value_or(false);
    return answer;
}

} // namespace

// Only the id is JSON-escaped, while page and PageSize go in as plain numbers. orderType is
// "feedbackdate" for NewestFirst and empty for Default.
QString dataText(QStringView itemId, qint64 page, Order order) {
    return QStringLiteral("{\"showTrueCount\":false,\"auctionNumId\":") + jsonString(itemId) +
           QStringLiteral(",\"pageNo\":") + QString::number(page) +
           QStringLiteral(",\"pageSize\":") + QString::number(PageSize) +
           QStringLiteral(",\"rateType\":\"\",\"searchImpr\":\"-8\",\"orderType\":\"") +
           (order == Order::NewestFirst ? QStringLiteral("feedbackdate") : QString()) +
           QStringLiteral("\",\"expression\":\"\",\"rateSrc\":\"pc_rate_list\"}");
}

QString tokenOf(QStringView cookieHeader) {
    for (QStringView pair : cookieHeader.split(u';')) {
        pair = pair.trimmed();
        const qsizetype equals = pair.indexOf(u'=');
        // Names compare exactly after trimming, so _m_h5_tk_enc is skipped: "_m_h5_tk_enc=x;
        // _m_h5_tk=abc_99" gives "abc". A value without "_" is the token whole.
        if (equals < 0 || pair.first(equals).trimmed() != TokenCookie)
            continue;
        const QStringView value = pair.sliced(equals + 1).trimmed();
        const qsizetype underscore = value.indexOf(u'_');
        return (underscore < 0 ? value : value.first(underscore)).toString();
    }
    return {};
}

QString sign(QStringView token, qint64 t, QStringView appKey, QStringView data) {
    // For example, token "tok", t 5, key "k" and data "{}" hash the UTF-8 of "tok&5&k&{}".
    const QString text = token + u'&' + QString::number(t) + u'&' + appKey + u'&' + data;
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString pageAddress(QStringView apiHost, QStringView itemId, qint64 page, qint64 t,
                    QStringView appKey, QStringView token, Order order) {
    // The sign covers data as built here, before encoding. The query then carries its
    // percent-encoded form, with the parameters in this fixed order.
    const QString data = dataText(itemId, page, order);
    const QList<std::pair<QString, QString>> query = {
        {QStringLiteral("jsv"), QStringLiteral("2.7.4")},
        {QStringLiteral("appKey"), appKey.toString()},
        {QStringLiteral("t"), QString::number(t)},
        {QStringLiteral("sign"), sign(token, t, appKey, data)},
        {QStringLiteral("api"), ApiName},
        {QStringLiteral("v"), ApiVersion},
        {QStringLiteral("type"), QStringLiteral("jsonp")},
        {QStringLiteral("dataType"), QStringLiteral("jsonp")},
        {QStringLiteral("callback"), Callback},
        {QStringLiteral("data"), data},
    };
    QString address = QStringLiteral("http://") + apiHost + QStringLiteral("/h5/") + ApiName +
                      u'/' + ApiVersion + QStringLiteral("/?");
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (i > 0)
            address += u'&';
        address += encoded(query[i].first) + u'=' + encoded(query[i].second);
    }
    return session::secured(address);
}

Answer readAnswer(QStringView text, const QDate& today) {
    // mtopjsonp1({...}): the object inside the call asked for.
    const QStringView call = text.trimmed();
    // A bare object is accepted, or Callback followed by "(" with blanks allowed between. A text
    // opening with "mtopjsonp2(" gets a fault naming Callback.
    if (!call.startsWith(u'{') &&
        !(call.startsWith(Callback) && call.sliced(Callback.size()).trimmed().startsWith(u'('))) {
        Answer other;
        other.fault = QStringLiteral("not an answer to ") + Callback;
        return other;
    }
    const std::optional<QByteArray> object = jsonvalue::objectText(text);
    // When no object can be cut out, or the top fails to parse, the result is a default Answer:
    // NotUnderstood, with no code and no fault.
    if (!object)
        return {};
    return jsonvalue::readTop(*object, [today](const auto& top) { return answerOf(top, today); })
        .value_or(Answer{});
}

} // namespace ratingapi
