// What the analysis window shows of an item's figures: the labels and texts of the charts and
// the term table. The figures themselves come counted and rounded with the analysis.
#pragma once

#include "analysis/Analysis.h"

#include <QDate>
#include <QString>

namespace analysisview {

// "2026-11".
QString monthLabel(QDate month);

// A share in tenths of a percent: "8.3%".
QString percentText(qint64 tenths);

// A variant's category on its chart: the variant ("无规格" for none), its count and, where it
// has one, its share of 中评 and 差评.
QString variantLabel(const analysis::VariantCounts& variant);

// How many times the term's share among the complaints its share among the 好评 is, as the
// table shows it: "3.5"; "仅中差评" where no 好评 uses it.
QString shareRatioText(const analysis::TermCounts& term);

} // namespace analysisview
