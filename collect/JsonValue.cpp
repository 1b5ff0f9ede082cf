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

QByteArray controlsEscaped(const QByteArray& json) {
    QByteArray out;
    out.reserve(json.size());
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString && c == '\\' && i + 1 < json.size()) {
            out += c;
            out += json[++i];
            continue;
        }
        if (c == '"')
            inString = !inString;
        if (inString && static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            continue;
        }
        out += c;
    }
    return out;
}

QByteArray straysEscaped(const QByteArray& json) {
    const auto closes = [&json](qsizetype next) {
        while (next < json.size() && (json[next] == ' ' || json[next] == '\t' ||
                                      json[next] == '\r' || json[next] == '\n'))
            ++next;
        return next == json.size() || json[next] == ',' || json[next] == '}' || json[next] == ']' ||
               json[next] == ':';
    };
    QByteArray out;
    out.reserve(json.size() + 16);
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString && c == '\\' && i + 1 < json.size()) {
            out += c;
            out += json[++i];
            continue;
        }
        if (c == '"' && inString && !closes(i + 1)) {
            out += "\\\"";
            continue;
        }
        if (c == '"')
            inString = !inString;
        out += c;
    }
    return out;
}

} // namespace jsonvalue
