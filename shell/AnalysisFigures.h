// What the analysis window shows of an item's figures: the labels and texts of the charts and
// the term table. The figures themselves come counted and rounded with the analysis.
#pragma once

#include "analysis/Analysis.h"

#include <QDate>
#include <QString>

class QFontMetrics;

namespace analysisview {

// "2026-11".
QString monthLabel(QDate month);

// A share in tenths of a percent: "8.3%".
QString percentText(qint64 tenths);

// A variant's category on its chart: the variant ("无规格" for none), its count and, where it
// has one, its share of 中评 and 差评.
QString variantLabel(const analysis::VariantCounts& variant);
// The same within `width` pixels of `metrics`: the variant elided in the middle, its count and
// share kept whole.
QString variantLabel(const analysis::VariantCounts& variant, const QFontMetrics& metrics,
                     int width);

// How many times the term's share among the complaints its share among the 好评 is, as the
// table shows it: "3.5"; "仅中差评" where no 好评 uses it.
QString shareRatioText(const analysis::TermCounts& term);

// A count axis from 0 to `top`, at least `largest`, with `ticks` ticks (2 to 6) on whole
// multiples of a step of 1, 2 or 5 times a power of ten.
struct CountScale {
    qint64 top = 1;
    int ticks = 2;
};
CountScale countScale(qint64 largest);

// The top of a percent axis of `ticks` ticks, at least `largest` and at most 100: the least
// whose ticks fall on round percents, else 100.
qint64 percentTop(double largest, int ticks);

// Every how many months a month is labelled, so that `months` labels fit in `room`: 1, 2, 3,
// 4 or 6 months, or whole years.
qsizetype monthLabelStep(qsizetype months, qsizetype room);

// `text` as rich text, each occurrence of `term` in it marked; its line breaks kept.
QString highlighted(const QString& text, const QString& term);

// The line under the saved picture's title: what was counted (`heading`), the 好评率 where
// ratings have grades, the months the ratings span and the day the picture was `made`.
QString pictureFacts(const QString& heading, const analysis::Analysis& figures, QDate made);

} // namespace analysisview
