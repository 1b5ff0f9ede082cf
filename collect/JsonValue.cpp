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

} // namespace jsonvalue
