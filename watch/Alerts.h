// Which alerts a check of a watched item raises, from what the library holds of the item. Each
// rule is a pure function: no SQL, no widget.
#pragma once

#include "core/Alert.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>

namespace analysis {
class TermFinder;
}

namespace watch {

// A good-rating drop compares the newest this many graded ratings with all of them,
inline constexpr qsizetype NewestGraded = 20;
// once the item holds this many,
inline constexpr qint64 LeastGraded = 40;
// and is one of at least 10 points, in tenths of a point.
inline constexpr qint64 DropTenths = 100;
// A term recurs in at least this many 中评 and 差评,
inline constexpr qsizetype RecurringComplaints = 3;
// first stored within this time before the check, and is told at most once within it.
inline constexpr std::chrono::hours RecentWindow{7 * 24};

// new_complaints: the 中评 and 差评 among the ratings the check found new, in their order; none
// where there is none.
std::optional<Alert> newComplaints(const QList<StoredRating>& fresh);

// Whether the good-rating rate of the newest NewestGraded of `graded` is DropTenths or more below
// the rate over all of them, once they are LeastGraded or more. Both rates are compared as they
// are shown, in tenths of a percent rounded as core/Rates.h says. A rating without a grade among
// the newest is passed over.
bool hasGoodRateDrop(const GradedRatings& graded);

// good_rate_drop: the check brought the drop about, which holds over the item's graded ratings
// now and did not over those judged before it, so that a lasting drop is told once. Its ratings
// are the 中评 and 差评 among the newest.
std::optional<Alert> goodRateDrop(const GradedRatings& now, const GradedRatings& before);

// recurring_term: each term of the analysis (of a comment or its follow-up) found in
// RecurringComplaints or more of the 中评 and 差评 among `complaints` first stored within
// RecentWindow before `now`, and not among `alertedTerms`, the terms told within that time. The
// most complained-of term first, then by text; each alert's ratings in the order of
// `complaints`.
QList<Alert> recurringTerms(const QList<StoredRating>& complaints, const QStringList& alertedTerms,
                            const QDateTime& now, analysis::TermFinder& finder);

} // namespace watch
