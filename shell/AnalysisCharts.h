// The analysis window's two charts, built from the counted figures. Their series, sets and
// axes carry object names so that a test reads what they show.
#pragma once

#include "shell/AnalysisFigures.h"

#include <QPointF>

class QChart;

namespace analysischarts {

// Stacked bars "monthBars" per month, sets "good", "neutral", "bad" and, where a rating has no
// grade, "unclassified"; on a second axis the line "complaintShare" of 中评 and 差评 in percent,
// over the months with ratings, where ratings have grades. Month i stands at i on "monthAxis",
// unlabelled until labelMonths.
QChart* monthChart(const analysis::Analysis& a);
// Labels the months of `a`'s month chart, slanted: every monthLabelStep-th one from the first
// where all would not fit in `width` pixels.
void labelMonths(QChart* chart, const analysis::Analysis& a, int width);

// Horizontal stacked bars "variantBars", the most rated variant on top: the set
// "variantComplaints" (中评 and 差评, where ratings have grades) and "variantOthers"; their
// whole labels on "variantAxis" until labelVariants.
QChart* variantChart(const analysis::Analysis& a);
// Labels the variants of `a`'s variant chart within `width` pixels each, in a font small enough
// for a label beside each bar where the bars are many (Qt Charts leaves out labels that would
// overlap).
void labelVariants(QChart* chart, const analysis::Analysis& a, int width);
// The height at which the variant chart has a row for each label in its usual font.
int variantChartHeight(const analysis::Analysis& a);
// The place in `a.variants` of the variant whose row holds `position` (in the chart's
// coordinates), over its bar or its label; -1 for none.
qsizetype variantAt(QChart* chart, const analysis::Analysis& a, QPointF position);

} // namespace analysischarts
