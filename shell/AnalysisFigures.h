// What the analysis window shows of an item's figures: the labels and shares of the charts
// and the term table.
#pragma once

#include "analysis/Analysis.h"

#include <QDate>
#include <QString>

namespace analysisview {

// "2026-11".
QString monthLabel(QDate month);

// The share of `part` in `whole`, in percent; 0 for a whole of none.
double percentOf(qint64 part, qint64 whole);
// "8.3%".
QString percentText(double percent);

// A variant's category on its chart: the variant ("无规格" for none), its count and, where
// ratings have grades, its share of 中评 and 差评.
QString variantLabel(const analysis::VariantCounts& variant, bool graded);

// How many times the term's share among the complaints its share among the 好评 is, as the
// table shows it: "3.5"; "仅中差评" where no 好评 uses it.
QString shareRatioText(const analysis::TermCounts& term, const analysis::Analysis& figures);

} // namespace analysisview
