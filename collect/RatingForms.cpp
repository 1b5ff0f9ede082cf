#include "collect/RatingForms.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>

namespace ratingforms {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using Found = simdjson::simdjson_result<element>;

// A number as a cell shows it: whole numbers in digits, others as Qt writes a double.
QString numberText(double number) {
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return QString::number(qint64(number));
    return QString::number(number);
}

// A JSON value as the text a cell shows: strings as they stand, whole numbers in digits. A
// value that is not there, or that is an object, an array or null, gives no text.
QString text(const Found& found) {
    element value;
    if (found.get(value) != simdjson::SUCCESS)
        return {};
    switch (value.type()) {
    case element_type::STRING: {
        const std::string_view string = value.get_string().value_unsafe();
        return QString::fromUtf8(string.data(), qsizetype(string.size()));
    }
    case element_type::INT64: {
        const int64_t number = value.get_int64().value_unsafe();
        constexpr int64_t kExact = 9'000'000'000'000'000;
        return number > -kExact && number < kExact ? QString::number(number)
                                                   : numberText(double(number));
    }
    case element_type::UINT64:
        return numberText(double(value.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return numberText(value.get_double().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

// A page number, from a number or a string of digits; none otherwise.
std::optional<qint64> pageNumber(const Found& value) {
    bool ok = false;
    const qint64 number = text(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

LastPage lastPageOf(qsizetype ratings, const Found& current, const Found& last) {
    if (ratings == 0)
        return LastPage::Yes;
    const std::optional<qint64> page = pageNumber(current);
    const std::optional<qint64> lastPage = pageNumber(last);
    if (!page || !lastPage)
        return LastPage::Unknown;
    return *page >= *lastPage ? LastPage::Yes : LastPage::No;
}

// An item of the list that is not an object gives a rating with no fields.
Rating taobaoRating(const element& item) {
    Rating r;
    r.nick = text(item["user"]["nick"]);
    r.comment = text(item["content"]);
    r.rating = text(item["rate"]);
    r.credit = text(item["user"]["rank"]);
    r.date = text(item["date"]);
    r.variant = text(item["auction"]["sku"]);
    r.followUp = text(item["append"]["content"]);
    if (r.followUp.isEmpty())
        r.followUp = text(item["appendList"].at(0)["content"]);
    r.id = text(item["rateId"]);
    return r;
}

Rating tmallRating(const element& item) {
    Rating r;
    r.nick = text(item["displayUserNick"]);
    r.comment = text(item["rateContent"]);
    r.credit = text(item["tamllSweetLevel"]);
    r.date = text(item["rateDate"]);
    r.variant = text(item["auctionSku"]);
    r.followUp = text(item["appendComment"]["content"]);
    r.id = text(item["id"]);
    return r;
}

// The UTF-8 that simdjson reads. It refuses control characters inside strings, which Qt's
// reader took as they stand; they are written as \u escapes, which read back as the same
// characters.
QByteArray jsonBytes(QStringView json) {
    const auto control = [](QChar c) { return c.unicode() < 0x20; };
    if (std::none_of(json.begin(), json.end(), control))
        return json.toUtf8();
    QString escaped;
    escaped.reserve(json.size() + 16);
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json[i];
        if (inString && control(c)) {
            escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QChar(u'0'));
            continue;
        }
        escaped += c;
        if (c == u'"') {
            inString = !inString;
        } else if (inString && c == u'\\' && i + 1 < json.size()) {
            escaped += json[++i];
        }
    }
    return escaped.toUtf8();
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
    // simdjson reads a page many times faster than QJsonDocument, which was most of the cost
    // of reading a page in a run of many pages.
    const QByteArray json = jsonBytes(page.sliced(first, last - first + 1));
    simdjson::dom::parser parser;
    simdjson::dom::object top;
    if (parser.parse(json.constData(), size_t(json.size())).get(top) != simdjson::SUCCESS)
        return std::nullopt;

    JsonList list;
    simdjson::dom::array items;
    if (top["comments"].get(items) == simdjson::SUCCESS) {
        list.form = Form::TaobaoJson;
        list.ratings.reserve(qsizetype(items.size()));
        for (const element item : items)
            list.ratings.append(taobaoRating(item));
        list.lastPage = lastPageOf(list.ratings.size(), top["currentPageNum"], top["maxPage"]);
        return list;
    }
    const Found detail = top["rateDetail"];
    if (detail["rateList"].get(items) == simdjson::SUCCESS) {
        list.form = Form::TmallJson;
        list.ratings.reserve(qsizetype(items.size()));
        for (const element item : items)
            list.ratings.append(tmallRating(item));
        list.lastPage = lastPageOf(list.ratings.size(), detail["paginator"]["page"],
                                   detail["paginator"]["lastPage"]);
        return list;
    }
    return std::nullopt;
}

} // namespace ratingforms
