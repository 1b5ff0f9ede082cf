/*
 * Turns the analysis' counts into the shares and ratios shown beside them, each one quotient of
 * whole counts passed to core/Rates.h.
 */
#include "analysis/Figures.h"

#include "core/Rates.h"

namespace analysis {

std::optional<qint64> neutralBadShare(const MonthCounts& month) {
    return percentTenths(month.neutral + month.bad,
                         month.good + month.neutral + month.bad + month.unclassified);
}

std::optional<qint64> neutralBadShare(const VariantCounts& variant) {
    return percentTenths(variant.neutralBad, variant.count);
}

// Example: a term in 6 of 20 complaints and 2 of 100 好评 gives 600 over 40, fifteen times, 150
// tenths.
std::optional<qint64> shareRatio(const TermCounts& term, qint64 complaints, qint64 good) {
    // (term.neutralBad / complaints) / (term.good / good), as one quotient of whole counts.
    return tenthsOf(term.neutralBad * good, complaints * term.good);
}

} // namespace analysis
