#include "collect/RatingForms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <simdjson.h>

#include <algorithm>
#include <cmath>

namespace ratingforms {

namespace {

// A number as a cell shows it: whole numbers in digits, others as Qt writes a double.
QString numberText(double number) {
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return QString::number(qint64(number));
    return QString::number(number);
}

// The two readers' values behind one face. A key that is not there, a value of another type
// or an item past the end gives a value without text. text() is what a cell shows: strings as
// they stand, whole numbers in digits, true and false as words; nothing for null, objects
// and arrays.

// A value of simdjson's reader, which reads a page many times faster than Qt's.
class FastValue {
public:
    explicit FastValue(simdjson::simdjson_result<simdjson::dom::element> found) : found_(found) {}
    explicit FastValue(simdjson::dom::element element) : found_(std::move(element)) {}

    FastValue operator[](const char* key) const { return FastValue(found_[key]); }
    FastValue first() const { return FastValue(found_.at(0)); }

    QString text() const {
        using simdjson::dom::element_type;
        simdjson::dom::element value;
        if (found_.get(value) != simdjson::SUCCESS)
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
            return value.get_bool().value_unsafe() ? QStringLiteral("true")
                                                   : QStringLiteral("false");
        default:
            return {};
        }
    }

    // Calls `each` with every item when the value is an array; false when it is not.
    template <typename Each> bool forEachItem(Each&& each) const {
        simdjson::dom::array items;
        if (found_.get(items) != simdjson::SUCCESS)
            return false;
        for (const simdjson::dom::element item : items)
            each(FastValue(item));
        return true;
    }

private:
    simdjson::simdjson_result<simdjson::dom::element> found_;
};

// A value of Qt's reader, for the pages simdjson refuses.
class QtValue {
public:
    explicit QtValue(QJsonValue value) : value_(std::move(value)) {}

    QtValue operator[](const char* key) const {
        return QtValue(value_.toObject().value(QLatin1StringView(key)));
    }
    QtValue first() const {
        const QJsonArray items = value_.toArray();
        return QtValue(items.isEmpty() ? QJsonValue(QJsonValue::Undefined) : items.first());
    }

    QString text() const {
        if (value_.isString())
            return value_.toString();
        if (value_.isDouble())
            return numberText(value_.toDouble());
        if (value_.isBool())
            return value_.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return {};
    }

    template <typename Each> bool forEachItem(Each&& each) const {
        if (!value_.isArray())
            return false;
        for (const QJsonValue& item : value_.toArray())
            each(QtValue(item));
        return true;
    }

private:
    QJsonValue value_;
};

// A page number, from a number or a string of digits; none otherwise.
template <typename Value> std::optional<qint64> pageNumber(const Value& value) {
    bool ok = false;
    const qint64 number = value.text().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

template <typename Value>
LastPage lastPageOf(qsizetype ratings, const Value& current, const Value& last) {
    if (ratings == 0)
        return LastPage::Yes;
    const std::optional<qint64> page = pageNumber(current);
    const std::optional<qint64> lastPage = pageNumber(last);
    if (!page || !lastPage)
        return LastPage::Unknown;
    return *page >= *lastPage ? LastPage::Yes : LastPage::No;
}

// The item's last page as the list names it; 0 when it names none.
template <typename Value> qint64 lastPageNumber(const Value& last) {
    return std::max<qint64>(0, pageNumber(last).value_or(0));
}

template <typename Value> Rating taobaoRating(const Value& item) {
    Rating r;
    r.nick = item["user"]["nick"].text();
    r.comment = item["content"].text();
    r.rating = item["rate"].text();
    r.credit = item["user"]["rank"].text();
    r.date = item["date"].text();
    r.variant = item["auction"]["sku"].text();
    r.followUp = item["append"]["content"].text();
    if (r.followUp.isEmpty())
        r.followUp = item["appendList"].first()["content"].text();
    r.id = item["rateId"].text();
    return r;
}

template <typename Value> Rating tmallRating(const Value& item) {
    Rating r;
    r.nick = item["displayUserNick"].text();
    r.comment = item["rateContent"].text();
    r.credit = item["tamllSweetLevel"].text();
    r.date = item["rateDate"].text();
    r.variant = item["auctionSku"].text();
    r.followUp = item["appendComment"]["content"].text();
    r.id = item["id"].text();
    return r;
}

// The list of a page's top-level object, in either form.
template <typename Value> std::optional<JsonList> listOf(const Value& top) {
    JsonList list;
    if (top["comments"].forEachItem(
            [&list](const Value& item) { list.ratings.append(taobaoRating(item)); })) {
        list.form = Form::TaobaoJson;
        list.lastPage = lastPageOf(list.ratings.size(), top["currentPageNum"], top["maxPage"]);
        list.lastPageNumber = lastPageNumber(top["maxPage"]);
        return list;
    }
    const Value detail = top["rateDetail"];
    if (detail["rateList"].forEachItem(
            [&list](const Value& item) { list.ratings.append(tmallRating(item)); })) {
        list.form = Form::TmallJson;
        list.lastPage = lastPageOf(list.ratings.size(), detail["paginator"]["page"],
                                   detail["paginator"]["lastPage"]);
        list.lastPageNumber = lastPageNumber(detail["paginator"]["lastPage"]);
        return list;
    }
    return std::nullopt;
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
    const QByteArray json = page.sliced(first, last - first + 1).toUtf8();
    // simdjson reads a page many times faster than Qt's reader, which was most of the cost of
    // reading a page in a run of many pages.
    simdjson::dom::parser parser;
    simdjson::dom::element top;
    if (parser.parse(json.constData(), size_t(json.size())).get(top) == simdjson::SUCCESS) {
        if (!top.is<simdjson::dom::object>())
            return std::nullopt;
        return listOf(FastValue(top));
    }
    // simdjson refuses what Qt's reader takes: control characters inside strings, an escape of
    // half a surrogate pair, integers beyond 64 bits. Such a page is read as it always was.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return listOf(QtValue(document.object()));
}

} // namespace ratingforms
