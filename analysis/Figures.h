// The shares and ratios the analysis shows beside its counts, in tenths as core/Rates.h
// rounds them.
#pragma once

#include "analysis/Analysis.h"

#include <optional>

namespace analysis {

// 中评 and 差评 among a month's ratings, unclassified ones included, in tenths of a percent;
// none for a month without ratings.
std::optional<qint64> neutralBadShare(const MonthCounts& month);

// 中评 and 差评 among a variant's ratings, in tenths of a percent.
std::optional<qint64> neutralBadShare(const VariantCounts& variant);

// How many times a term's share among the `complaints` is its share among the `good` 好评,
// in tenths; none where no 好评 uses the term.
std::optional<qint64> shareRatio(const TermCounts& term, qint64 complaints, qint64 good);

} // namespace analysis
