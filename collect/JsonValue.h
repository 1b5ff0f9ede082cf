// One face over the values of the two JSON readers the rating forms use: simdjson, which reads
// a page many times faster, and Qt's, for the pages simdjson refuses.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <QJsonDocument>

#include <optional>
#include <type_traits>

#include <simdjson.h>

namespace jsonvalue {

// A number as a cell shows it: whole numbers in digits, others in the fewest digits that
// read back as the same number.
QString numberText(double number);

// The object in `text` (a JSONP call, a page around a JSON list): from its first "{" to its
// last "}", as UTF-8; nothing where there is none.
std::optional<QByteArray> objectText(QStringView text);

// `json` with the control characters written raw inside its strings escaped, which simdjson
// refuses and Qt's reader takes as they stand.
QByteArray controlsEscaped(const QByteArray& json);

// `json` with every double quote inside a string escaped that no `,` `}` `]` or `:` follows
// (after blanks): the marketplaces write some values, a seller's reply among them, with their
// own quotes unescaped.
QByteArray straysEscaped(const QByteArray& json);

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
    bool isObject() const {
        simdjson::dom::object members;
        return found_.get(members) == simdjson::SUCCESS;
    }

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

    // Calls `each` with every member's value, in the order the text writes them, when the
    // value is an object; false when it is not.
    template <typename Each> bool forEachMember(Each&& each) const {
        simdjson::dom::object members;
        if (found_.get(members) != simdjson::SUCCESS)
            return false;
        for (const simdjson::dom::key_value_pair member : members)
            each(FastValue(member.value));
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
    bool isObject() const { return value_.isObject(); }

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

    // Qt's reader keeps an object's members in key order, not in the order of the text.
    template <typename Each> bool forEachMember(Each&& each) const {
        if (!value_.isObject())
            return false;
        for (const QJsonValue& member : value_.toObject())
            each(QtValue(member));
        return true;
    }

private:
    QJsonValue value_;
};

// What `read` makes of the top value of `json` (a FastValue or a QtValue), read by the first
// reader that takes it; none where none does. simdjson comes first; then simdjson again with
// the control characters written raw inside strings escaped (Qt's reader takes them, but loses
// the order of an object's members); then Qt's reader, for what simdjson still refuses (an
// escape of half a surrogate pair, integers beyond 64 bits). A text that none of them takes is
// tried once more with its stray quotes escaped.
template <typename Read>
auto readTop(const QByteArray& json, Read&& read)
    -> std::optional<std::invoke_result_t<Read&, const FastValue&>> {
    using Result = std::invoke_result_t<Read&, const FastValue&>;
    simdjson::dom::parser parser;
    const auto attempt = [&](const QByteArray& text) -> std::optional<Result> {
        simdjson::dom::element top;
        if (parser.parse(text.constData(), size_t(text.size())).get(top) == simdjson::SUCCESS)
            return read(FastValue(top));
        const QByteArray escaped = controlsEscaped(text);
        if (parser.parse(escaped.constData(), size_t(escaped.size())).get(top) == simdjson::SUCCESS)
            return read(FastValue(top));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return read(QtValue(document.isObject() ? QJsonValue(document.object())
                                                : QJsonValue(document.array())));
    };
    if (std::optional<Result> result = attempt(json))
        return result;
    return attempt(straysEscaped(json));
}

} // namespace jsonvalue
