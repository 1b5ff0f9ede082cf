/*
 * Turns the counted figures into the texts the analysis window and its picture show, and chooses
 * round scales for the chart axes. A variant label is built from a name part and a figures part,
 * so the width-bound overload can elide only the name. The month chart uses countScale and
 * percentTop together, so both of its axes share one tick count. monthLabelStep sets how sparse
 * the month labels are. highlighted produces the rich text of the listed comments, and
 * pictureFacts the line of facts under the picture's title.
 */
#include "shell/AnalysisFigures.h"

#include "core/Rates.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <array>

namespace analysisview {

namespace {

QString variantName(const analysis::VariantCounts& variant) {
    // A blank or whitespace-only variant gets the no-variant name. Any other name is kept as
    // given, untrimmed.
    return variant.variant.trimmed().isEmpty() ? QStringLiteral("无规格") : variant.variant;
}

// What follows the variant's name: its count and share.
QString variantFigures(const analysis::VariantCounts& variant) {
    // Two spaces part the figures from the name. The share is only added where the variant has
    // one.
    QString figures = QStringLiteral("  %1条").arg(variant.count);
    if (variant.neutralBadShare)
        figures += QStringLiteral(" · 中差评") + percentText(*variant.neutralBadShare);
    return figures;
}

} // namespace

QString monthLabel(QDate month) {
    return month.toString(QStringLiteral("yyyy-MM"));
}

QString percentText(qint64 tenths) {
    return tenthsText(tenths) + u'%';
}

QString variantLabel(const analysis::VariantCounts& variant) {
    return variantName(variant) + variantFigures(variant);
}

QString variantLabel(const analysis::VariantCounts& variant, const QFontMetrics& metrics,
                     int width) {
    const QString figures = variantFigures(variant);
    // The room left for the name after the figures, never negative. If the figures alone fill the
    // width, the name elides as far as it can and the figures stay whole.
    const int room = std::max(0, width - metrics.horizontalAdvance(figures));
    return metrics.elidedText(variantName(variant), Qt::ElideMiddle, room) + figures;
}

QString shareRatioText(const analysis::TermCounts& term) {
    return term.shareRatio ? tenthsText(*term.shareRatio) : QStringLiteral("仅中差评");
}

// Tries steps of 1, 2, 5, 10, 20, 50, … in turn and takes the first at which `largest` needs at
// most 5 intervals. The top is that many steps, and the tick count one more. Example: 37 needs 8
// steps of 5 but only 4 of 10, so the top is 40 with 5 ticks. A largest of 0 still gets one
// interval: top 1, 2 ticks.
CountScale countScale(qint64 largest) {
    static constexpr std::array<qint64, 3> kSteps = {1, 2, 5};
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 base : kSteps) {
            const qint64 step = base * power;
            const qint64 steps = std::max<qint64>(1, (largest + step - 1) / step);
            if (steps <= 5)
                return {step * steps, int(steps) + 1};
        }
    }
}

// Takes the first step whose total over ticks - 1 intervals reaches `largest` without passing 100.
// Example: 6 ticks and a largest of 12.5 give 5, then 10, then 25, so 25 is the top. With 4 ticks
// and a largest of 80, 75 falls short and 150 passes 100, so the top falls back to 100.
qint64 percentTop(double largest, int ticks) {
    static constexpr std::array<qint64, 8> kSteps = {1, 2, 5, 10, 20, 25, 50, 100};
    const qint64 intervals = ticks - 1;
    for (const qint64 step : kSteps) {
        if (double(step * intervals) >= largest && step * intervals <= 100)
            return step * intervals;
    }
    return 100;
}

// The labelled months count as months / step, rounded up. The loop takes the first of 1, 2, 3, 4
// or 6 that fits, then whole years. Example: 100 months in room 5 need 17 labels at step 6, 9 at
// step 12 and 5 at step 24, so the step is 24. Raising room to at least 1 makes the year loop end.
qsizetype monthLabelStep(qsizetype months, qsizetype room) {
    room = std::max<qsizetype>(room, 1);
    const auto fits = [&](qsizetype step) { return (months + step - 1) / step <= room; };
    for (const qsizetype step : {1, 2, 3, 4, 6})
        if (fits(step))
            return step;
    qsizetype step = 12;
    while (!fits(step))
        step += 12;
    return step;
}

// Walks the occurrences of the term left to right, without overlaps. It escapes the text between
// them and wraps each escaped term in a bold, highlighted span. An empty term marks nothing. Line
// breaks become <br> after the escaping, so they survive as rich text.
QString highlighted(const QString& text, const QString& term) {
    QString html;
    qsizetype from = 0;
    for (qsizetype at = term.isEmpty() ? -1 : text.indexOf(term); at >= 0;
         from = at + term.size(), at = text.indexOf(term, from)) {
        html += text.mid(from, at - from).toHtmlEscaped() +
                QStringLiteral("<span style=\"font-weight:bold;background-color:#ffe58f\">") +
                term.toHtmlEscaped() + QStringLiteral("</span>");
    }
    html += text.mid(from).toHtmlEscaped();
    return html.replace(u'\n', QStringLiteral("<br>"));
}

// The months part shows one month where the first and last are equal, otherwise a range. The rate
// is left out where the figures have none, and the months where there are none.
QString pictureFacts(const QString& heading, const analysis::Analysis& figures, QDate made) {
    QStringList facts{heading};
    if (figures.goodRate)
        facts << QStringLiteral("好评率") + percentText(*figures.goodRate);
    if (!figures.months.isEmpty()) {
        const QString first = monthLabel(figures.months.constFirst().month);
        const QString last = monthLabel(figures.months.constLast().month);
        facts << (first == last ? first : first + QStringLiteral("至") + last);
    }
    facts << QStringLiteral("生成于") + made.toString(Qt::ISODate);
    return facts.join(QStringLiteral(" · "));
}

} // namespace analysisview
