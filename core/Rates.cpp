#include "core/Rates.h"

std::optional<qint64> tenthsOf(qint64 numerator, qint64 denominator) {
    if (denominator <= 0)
        return std::nullopt;
    // Whole units first, then the tenth from the remainder: no multiple of the numerator to
    // overflow.
    const qint64 units = numerator / denominator;
    const qint64 remainder = numerator % denominator;
    const qint64 tenth = 10 * remainder / denominator;
    const qint64 rest = 10 * remainder % denominator;
    return 10 * units + tenth + (2 * rest >= denominator ? 1 : 0);
}

std::optional<qint64> percentTenths(qint64 part, qint64 whole) {
    return tenthsOf(100 * part, whole);
}

std::optional<qint64> goodRate(qint64 good, qint64 neutralBad) {
    return percentTenths(good, good + neutralBad);
}

QString tenthsText(qint64 tenths) {
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}
