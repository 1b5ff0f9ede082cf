// What the analysis window shows of an item's figures: the counting off the window's thread,
// and the labels and shares of the charts and the term table.
#pragma once

#include "analysis/Analysis.h"
#include "core/Rating.h"

#include <QDate>
#include <QList>
#include <QString>

namespace analysisview {

struct Figures {
    analysis::Analysis analysis;
    // The ratings the term table compares: 中评 and 差评 ones (every one where none has a
    // grade), and 好评 ones.
    qint64 complaints = 0;
    qint64 good = 0;
};

// Slow for a long list: the window runs it on a thread of the pool.
Figures figuresOf(const QList<Rating>& ratings);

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
QString shareRatioText(const analysis::TermCounts& term, const Figures& figures);

} // namespace analysisview
