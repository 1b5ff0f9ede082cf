#include "collect/JsonValue.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace jsonvalue {

QString numberText(double number) {
    constexpr double kExact = 9007199254740992.0; // 2^53: every whole number below is exact
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < kExact)
        return QString::number(qint64(number));
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    return QString::fromLatin1(digits, written.ptr - digits);
}

std::optional<QByteArray> objectText(QStringView text) {
    const qsizetype first = text.indexOf(u'{');
    const qsizetype last = text.lastIndexOf(u'}');
    if (first < 0 || last < first)
        return std::nullopt;
    return text.sliced(first, last - first + 1).toUtf8();
}

namespace {

// `json` rewritten a character at a time: `inString` writes each character inside a string
// (the quote that may close it included) and says whether the string goes on. Escapes are
// copied as they stand.
template <typename InString> QByteArray rewritten(const QByteArray& json, InString&& inString) {
    QByteArray out;
    out.reserve(json.size() + 16);
    bool within = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (within && c == '\\' && i + 1 < json.size()) {
            out += c;
            out += json[++i];
            continue;
        }
        if (within) {
            within = inString(out, i);
            continue;
        }
        within = c == '"';
        out += c;
    }
    return out;
}

} // namespace

QByteArray controlsEscaped(const QByteArray& json) {
    return rewritten(json, [&json](QByteArray& out, qsizetype at) {
        const auto c = static_cast<unsigned char>(json[at]);
        if (c < 0x20) {
            out += "\\u00";
            out += QByteArray::number(c, 16).rightJustified(2, '0');
            return true;
        }
        out += char(c);
        return c != '"';
    });
}

QByteArray straysEscaped(const QByteArray& json) {
    const auto closes = [&json](qsizetype next) {
        while (next < json.size() && (json[next] == ' ' || json[next] == '\t' ||
                                      json[next] == '\r' || json[next] == '\n'))
            ++next;
        return next == json.size() || json[next] == ',' || json[next] == '}' || json[next] == ']' ||
               json[next] == ':';
    };
    return rewritten(json, [&](QByteArray& out, qsizetype at) {
        if (json[at] != '"') {
            out += json[at];
            return true;
        }
        if (closes(at + 1)) {
            out += '"';
            return false;
        }
        out += "\\\"";
        return true;
    });
}

} // namespace jsonvalue
