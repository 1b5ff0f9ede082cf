// Rates, shares and ratios as both programs show them: one decimal, from the counts alone.
// The rule: the exact quotient of the counts, rounded to tenths half up (half away from zero,
// the counts being never negative), so that 3 of 2000 is 0.2% where a double gave 0.1%.
#pragma once

#include <QString>

#include <optional>

// `numerator` / `denominator` in tenths, rounded by the rule; none for a denominator of none.
std::optional<qint64> tenthsOf(qint64 numerator, qint64 denominator);

// `part` of `whole` in tenths of a percent; none for a whole of none.
std::optional<qint64> percentTenths(qint64 part, qint64 whole);

// The good-rating rate: 好评 among the graded ratings, `neutralBad` being the 中评 and 差评, in
// tenths of a percent; none while none is graded.
std::optional<qint64> goodRate(qint64 good, qint64 neutralBad);

// A figure in tenths as text: "97.5", "0.0".
QString tenthsText(qint64 tenths);
