/*
 * Maps the four check intervals to their lengths and to the collector's texts, and back again. The
 * reverse lookups scan kIntervals. nextDue clamps the held due time to at most one interval ahead
 * of now.
 */
#include "watch/Schedule.h"

#include <array>

namespace watch {

namespace {

using namespace std::chrono_literals;

constexpr std::array kIntervals = {Interval::Hour, Interval::SixHours, Interval::Day,
                                   Interval::Week};

} // namespace

std::chrono::seconds lengthOf(Interval interval) {
    switch (interval) {
    case Interval::Hour:
        return 1h;
    case Interval::SixHours:
        return 6h;
    case Interval::Day:
        return 24h;
    case Interval::Week:
        // Week leaves the switch and takes the 7-day return below, as does any value outside the
        // four.
        break;
    }
    return 7 * 24h;
}

std::optional<Interval> intervalOf(std::chrono::seconds length) {
    // Each interval's lengthOf is compared in turn, so a length such as 12h matches none.
    for (const Interval interval : kIntervals)
        if (lengthOf(interval) == length)
            return interval;
    return std::nullopt;
}

QString intervalText(Interval interval) {
    switch (interval) {
    case Interval::Hour:
        return QStringLiteral("1h");
    case Interval::SixHours:
        return QStringLiteral("6h");
    case Interval::Day:
        return QStringLiteral("1d");
    case Interval::Week:
        break;
    }
    return QStringLiteral("7d");
}

std::optional<Interval> parseInterval(QStringView text) {
    for (const Interval interval : kIntervals)
        if (text == intervalText(interval))
            return interval;
    return std::nullopt;
}

QDateTime nextDue(const QDateTime& heldDue, std::chrono::seconds interval, const QDateTime& now) {
    if (!heldDue.isValid())
        return now;
    const QDateTime latest = now.addSecs(interval.count());
    // For example, with a 1h interval and now at 10:00, a held 13:00 becomes 11:00, while a held
    // 08:00 stays and is due at once.
    return heldDue > latest ? latest : heldDue;
}

} // namespace watch
