#include "collect/RatingForms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>

namespace ratingforms {

namespace {

// A number as a cell shows it: whole numbers in digits, others in the fewest digits that
// read back as the same number.
QString numberText(double number) {
    constexpr double kExact = 9007199254740992.0; // 2^53: every whole number below is exact
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < kExact)
        return QString::number(qint64(number));
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    return QString::fromLatin1(digits, written.ptr - digits);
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
    bool isNull() const { return found_.is_null(); }
    bool exists() const { return found_.error() == simdjson::SUCCESS; }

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
        // Whole numbers keep every digit: ratings are told apart by their ids.
        case element_type::INT64:
            return QString::number(value.get_int64().value_unsafe());
        case element_type::UINT64:
            return QString::number(value.get_uint64().value_unsafe());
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

    bool isNull() const { return value_.isNull(); }
    bool exists() const { return !value_.isUndefined(); }

    QString text() const {
        if (value_.isString())
            return value_.toString();
        // Whole numbers that fit 64 bits are kept as such, every digit exact.
        if (const QVariant number = value_.toVariant(); number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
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

// Some lists' ratings carry the loose form's keys: where they hold a value, they are read.
template <typename Value> void takeLooseKeys(const Value& item, Rating& r, QString& grade) {
    const auto take = [&item](const char* key, QString& field) {
        const Value value = item[key];
        if (value.exists() && !value.isNull())
            field = value.text();
    };
    take("displayUserNick", r.nickname);
    take("rateContent", r.comment);
    take("rateResult", grade);
    take("dispalyRateSum", r.credit);
}

template <typename Value> Rating taobaoRating(const Value& item, int year) {
    Rating r;
    r.nickname = item["user"]["nick"].text();
    r.comment = item["content"].text();
    QString grade = item["rate"].text();
    r.credit = item["user"]["rank"].text();
    r.dateText = item["date"].text();
    r.variant = item["auction"]["sku"].text();
    r.followUp = item["append"]["content"].text();
    if (r.followUp.isEmpty())
        r.followUp = item["appendList"].first()["content"].text();
    r.id = item["rateId"].text();
    takeLooseKeys(item, r, grade);
    r.grade = gradeOf(grade);
    r.date = dateOf(r.dateText, year);
    return r;
}

template <typename Value> Rating tmallRating(const Value& item, int year) {
    Rating r;
    QString grade;
    r.credit = item["tamllSweetLevel"].text();
    r.dateText = item["rateDate"].text();
    r.variant = item["auctionSku"].text();
    r.followUp = item["appendComment"]["content"].text();
    r.id = item["id"].text();
    takeLooseKeys(item, r, grade);
    r.grade = gradeOf(grade);
    r.date = dateOf(r.dateText, year);
    return r;
}

// The list of a page's top-level object, in either form.
template <typename Value> JsonPage listOf(const Value& top, int year) {
    JsonPage page;
    JsonList& list = page.list;
    page.kind = JsonPage::Kind::List;
    if (top["comments"].forEachItem(
            [&](const Value& item) { list.ratings.append(taobaoRating(item, year)); })) {
        list.lastPage = lastPageOf(list.ratings.size(), top["currentPageNum"], top["maxPage"]);
        list.lastPageNumber = lastPageNumber(top["maxPage"]);
        return page;
    }
    const Value detail = top["rateDetail"];
    if (detail["rateList"].forEachItem(
            [&](const Value& item) { list.ratings.append(tmallRating(item, year)); })) {
        list.lastPage = lastPageOf(list.ratings.size(), detail["paginator"]["page"],
                                   detail["paginator"]["lastPage"]);
        list.lastPageNumber = lastPageNumber(detail["paginator"]["lastPage"]);
        return page;
    }
    page.kind = top["comments"].isNull() ? JsonPage::Kind::NoRatings : JsonPage::Kind::NotAList;
    return page;
}

// Whether `key` opens a value that starts with `open` somewhere in the page.
bool opensWith(QStringView page, QStringView key, char16_t open) {
    for (qsizetype at = page.indexOf(key); at >= 0; at = page.indexOf(key, at + 1)) {
        qsizetype next = at + key.size();
        const auto skipBlanks = [&] {
            while (next < page.size() && QChar(page[next]).isSpace())
                ++next;
        };
        skipBlanks();
        if (next >= page.size() || page[next] != u':')
            continue;
        ++next;
        skipBlanks();
        if (next < page.size() && page[next] == open)
            return true;
    }
    return false;
}

} // namespace

JsonPage readJsonList(QStringView page, int year) {
    // Both forms name their list near the top; other pages are not parsed at all.
    if (!page.contains(u"\"comments\"") && !page.contains(u"\"rateDetail\""))
        return {};
    // A list that begins but does not parse was cut off or garbled: never another form.
    const auto broken = [page] {
        const bool begun =
            opensWith(page, u"\"comments\"", u'[') || opensWith(page, u"\"rateDetail\"", u'{');
        return JsonPage{begun ? JsonPage::Kind::Broken : JsonPage::Kind::NotAList, {}};
    };
    const qsizetype first = page.indexOf(u'{');
    const qsizetype last = page.lastIndexOf(u'}');
    if (first < 0 || last < first)
        return broken();
    const QByteArray json = page.sliced(first, last - first + 1).toUtf8();
    // simdjson reads a page many times faster than Qt's reader, which was most of the cost of
    // reading a page in a run of many pages.
    simdjson::dom::parser parser;
    simdjson::dom::element top;
    if (parser.parse(json.constData(), size_t(json.size())).get(top) == simdjson::SUCCESS) {
        if (!top.is<simdjson::dom::object>())
            return {};
        return listOf(FastValue(top), year);
    }
    // simdjson refuses what Qt's reader takes: control characters inside strings, an escape of
    // half a surrogate pair, integers beyond 64 bits. Such a page is read as it always was.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return broken();
    if (!document.isObject())
        return {};
    return listOf(QtValue(document.object()), year);
}

} // namespace ratingforms
