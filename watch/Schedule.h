// When a watched item is checked: the intervals a user picks from and the next due time.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace watch {

enum class Interval { Hour, SixHours, Day, Week };

// The interval of a new watch.
inline constexpr Interval DefaultInterval = Interval::Day;

std::chrono::seconds lengthOf(Interval interval);
// The interval of that length; none for any other.
std::optional<Interval> intervalOf(std::chrono::seconds length);

// "1h", "6h", "1d", "7d", as the collector's --every takes them.
QString intervalText(Interval interval);
// One of those four texts exactly; none for any other.
std::optional<Interval> parseInterval(QStringView text);

// When the next check is due at `now`, from the due time the library holds (the last check plus
// the interval; invalid while none was made):
// - never checked: now;
// - the clock moved back, so that the held time is more than one interval after now: one
//   interval from now. The check just made does not run again at once, and the next one waits
//   no longer than one interval. The caller keeps that time, which then stays put as the clock
//   goes on;
// - otherwise the held time, however long past: a check missed while no program ran is made
//   once, not once for every interval missed.
QDateTime nextDue(const QDateTime& heldDue, std::chrono::seconds interval, const QDateTime& now);

} // namespace watch
