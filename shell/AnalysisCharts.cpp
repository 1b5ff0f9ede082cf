/*
 * Builds the analysis window's month chart and variant chart from an analysis::Analysis, then
 * relabels their axes once the widgets' sizes are known. monthChart and variantChart give their
 * series, sets and axes object names. labelMonths and labelVariants find those axes again by name
 * through axisNamed, so they only act on charts made by the matching builder and return quietly
 * otherwise. Both axis tops come from analysisview::countScale, and the share axis from
 * percentTop. variantChart, labelVariants and variantAt all take the variants in reverse order as
 * categories, so a category index maps back to a place in a.variants.
 */
#include "shell/AnalysisCharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace analysischarts {

namespace {

const QColor kGood(0x4c, 0xaf, 0x50);
const QColor kNeutral(0xff, 0xa7, 0x26);
const QColor kBad(0xe5, 0x39, 0x35);
const QColor kUnclassified(0x9e, 0x9e, 0x9e);
const QColor kShare(0x3f, 0x51, 0xb5);

// The bars and their borders share one colour. The set has no parent, and appending it to a series
// hands it over to that series.
QBarSet* barSet(const QString& label, const char* name, QColor colour) {
    auto* set = new QBarSet(label);
    set->setObjectName(QString::fromLatin1(name));
    set->setColor(colour);
    set->setBorderColor(colour);
    return set;
}

// Returns the first axis of the chart with object name `name`, cast to Axis. It returns null when
// no axis has that name, or when the axis found is of another type, since qobject_cast yields null
// on a mismatch.
template <typename Axis> Axis* axisNamed(QChart* chart, const char* name) {
    for (QAbstractAxis* axis : chart->axes())
        if (axis->objectName() == QLatin1String(name))
            return qobject_cast<Axis*>(axis);
    return nullptr;
}

// The variants' labels where there is room: a little smaller than the charts' other texts.
QFont variantFont() {
    QFont font;
    // Scales the default font's point size by 0.9: a 10-point default becomes 9 points.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // With no animation, what the view draws, and what a grab of it captures, is the chart's final
    // state.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

} // namespace

QChart* monthChart(const analysis::Analysis& a) {
    QChart* chart = newChart(QStringLiteral("按月份"));
    // The unclassified set is only made where some month has an ungraded rating, so the legend
    // shows no empty entry otherwise.
    const bool unclassified =
        std::any_of(a.months.cbegin(), a.months.cend(),
                    [](const analysis::MonthCounts& m) { return m.unclassified > 0; });
    QBarSet* good = barSet(QStringLiteral("好评"), "good", kGood);
    QBarSet* neutral = barSet(QStringLiteral("中评"), "neutral", kNeutral);
    QBarSet* bad = barSet(QStringLiteral("差评"), "bad", kBad);
    QBarSet* none =
        unclassified ? barSet(QStringLiteral("未分类"), "unclassified", kUnclassified) : nullptr;
    auto* share = new QLineSeries;
    share->setObjectName(QStringLiteral("complaintShare"));
    share->setName(QStringLiteral("中差评占比"));
    share->setColor(kShare);
    share->setPointsVisible(true);

    // The tallest stack, which sums all four counts of a month, sets the count axis. The highest
    // share sets the percent axis.
    qint64 largest = 0;
    double largestShare = 0;
    for (qsizetype i = 0; i < a.months.size(); ++i) {
        const analysis::MonthCounts& m = a.months[i];
        *good << double(m.good);
        *neutral << double(m.neutral);
        *bad << double(m.bad);
        if (none)
            *none << double(m.unclassified);
        largest = std::max(largest, m.good + m.neutral + m.bad + m.unclassified);
        // A month without ratings has no share: the line passes it by.
        if (m.neutralBadShare) {
            // The share comes in tenths of a percent: 83 becomes 8.3.
            const double percent = double(*m.neutralBadShare) / 10;
            // The point's x is the month's index, the same value its bar's category sits at on
            // monthAxis.
            share->append(double(i), percent);
            largestShare = std::max(largestShare, percent);
        }
    }

    auto* bars = new QStackedBarSeries;
    bars->setObjectName(QStringLiteral("monthBars"));
    // Sets stack in the order they are appended, from the bottom up: good, neutral, bad, then
    // unclassified on top.
    bars->append({good, neutral, bad});
    if (none)
        bars->append(none);
    chart->addSeries(bars);

    // Month i at value i, its label slanted under its bar.
    auto* monthAxis = new QCategoryAxis;
    monthAxis->setObjectName(QStringLiteral("monthAxis"));
    monthAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a unit on each side centres month i on value i. With 12 months the axis runs from -0.5
    // to 11.5.
    monthAxis->setRange(-0.5, double(a.months.size()) - 0.5);
    monthAxis->setLabelsAngle(-45);
    monthAxis->setGridLineVisible(false);
    // Labels are kept whole. labelMonths keeps them apart by labelling only every step-th month.
    monthAxis->setTruncateLabels(false);
    chart->addAxis(monthAxis, Qt::AlignBottom);
    bars->attachAxis(monthAxis);

    // Example: a largest stack of 37 needs more than five steps of 1, 2 or 5, but only four steps
    // of 10. That gives a top of 40 with 5 ticks.
    const analysisview::CountScale scale = analysisview::countScale(largest);
    auto* countAxis = new QValueAxis;
    countAxis->setObjectName(QStringLiteral("countAxis"));
    countAxis->setTitleText(QStringLiteral("评价数"));
    countAxis->setRange(0, double(scale.top));
    countAxis->setTickCount(scale.ticks);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(countAxis);

    // Where no rating has a grade the share is none everywhere and tells nothing.
    if (!a.graded) {
        // The share series was never added to the chart, so nothing else owns it and it is deleted
        // here.
        delete share;
        return chart;
    }
    chart->addSeries(share);
    share->attachAxis(monthAxis);
    auto* shareAxis = new QValueAxis;
    shareAxis->setObjectName(QStringLiteral("shareAxis"));
    shareAxis->setTitleText(QStringLiteral("中差评占比(%)"));
    // Using the count axis's tick count puts both axes' ticks at the same heights. Example: with 5
    // ticks and a largest share of 23.4, percentTop picks 4 intervals of 10, a top of 40.
    shareAxis->setRange(0, double(analysisview::percentTop(largestShare, scale.ticks)));
    shareAxis->setTickCount(scale.ticks);
    shareAxis->setLabelFormat(QStringLiteral("%d"));
    // Only the count axis draws grid lines. The share ticks fall on them, since both axes start at
    // 0 with the same tick count.
    shareAxis->setGridLineVisible(false);
    chart->addAxis(shareAxis, Qt::AlignRight);
    share->attachAxis(shareAxis);
    return chart;
}

QChart* variantChart(const analysis::Analysis& a) {
    QChart* chart = newChart(QStringLiteral("按规格"));
    // With graded ratings each bar splits into complaints and the rest. Otherwise a single set
    // holds each variant's whole count.
    QBarSet* complaints =
        a.graded ? barSet(QStringLiteral("中评+差评"), "variantComplaints", kBad) : nullptr;
    QBarSet* others = barSet(a.graded ? QStringLiteral("其他评价") : QStringLiteral("评价"),
                             "variantOthers", a.graded ? kGood : kUnclassified);
    QStringList labels;
    qint64 largest = 0;
    // Bars go up from the first category: the most rated variant comes last, on top.
    for (auto it = a.variants.crbegin(); it != a.variants.crend(); ++it) {
        labels << analysisview::variantLabel(*it);
        if (complaints)
            *complaints << double(it->neutralBad);
        *others << double(it->count - (complaints ? it->neutralBad : 0));
        largest = std::max(largest, it->count);
    }
    auto* bars = new QHorizontalStackedBarSeries;
    bars->setObjectName(QStringLiteral("variantBars"));
    if (complaints)
        bars->append(complaints);
    bars->append(others);
    chart->addSeries(bars);

    auto* variantAxis = new QBarCategoryAxis;
    variantAxis->setObjectName(QStringLiteral("variantAxis"));
    // For now each category is the whole label from variantLabel. labelVariants replaces the
    // categories once the chart's width is known.
    variantAxis->append(labels);
    // labelVariants elides the labels to the chart's width.
    variantAxis->setTruncateLabels(false);
    variantAxis->setLabelsFont(variantFont());
    chart->addAxis(variantAxis, Qt::AlignLeft);
    bars->attachAxis(variantAxis);

    const analysisview::CountScale scale = analysisview::countScale(largest);
    auto* countAxis = new QValueAxis;
    countAxis->setObjectName(QStringLiteral("variantCountAxis"));
    countAxis->setRange(0, double(scale.top));
    countAxis->setTickCount(scale.ticks);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(countAxis, Qt::AlignBottom);
    bars->attachAxis(countAxis);
    return chart;
}

// Rebuilds the month labels for `width`. Example: 30 months, a 20-pixel line height (a pitch of
// 40) and a width of 600 leave room for 15 labels. That gives step 2 and labels at months 0, 2, …,
// 28.
void labelMonths(QChart* chart, const analysis::Analysis& a, int width) {
    auto* axis = axisNamed<QCategoryAxis>(chart, "monthAxis");
    if (!axis)
        return;
    // Slanted labels overlap when closer than their height: two of it apart.
    const int pitch = 2 * QFontMetrics(axis->labelsFont()).height();
    // A width under one pitch gives room 0, which monthLabelStep raises to 1.
    const qsizetype step = analysisview::monthLabelStep(a.months.size(), width / pitch);
    // Every earlier label is removed first, so a call after a resize leaves none from the earlier
    // width.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    for (qsizetype i = 0; i < a.months.size(); i += step)
        axis->append(analysisview::monthLabel(a.months[i].month), double(i));
}

// Picks a font that fits the current row height and sets elided labels that are all different, in
// the same reversed order as the bars.
void labelVariants(QChart* chart, const analysis::Analysis& a, int width) {
    auto* axis = axisNamed<QBarCategoryAxis>(chart, "variantAxis");
    if (!axis)
        return;
    QFont font = variantFont();
    // Each variant gets an equal share of the plot's height. The floor of 1 avoids dividing by
    // zero when there are no variants.
    const qreal row = chart->plotArea().height() / qreal(std::max<qsizetype>(a.variants.size(), 1));
    // A label's rectangle is a little taller than its line; below 9 pixels none is read.
    const int lineRoom = int(row) - 3;
    // This only runs once the plot is laid out and the font's line is taller than the room. The
    // pixel size then scales by lineRoom over the line height, but not below 9. Example: 15-pixel
    // rows give lineRoom 12, and a 13-pixel font with a 16-pixel line becomes 12 * 13 / 16 = 9
    // pixels.
    if (!chart->plotArea().isEmpty() && QFontMetrics(font).height() > lineRoom)
        font.setPixelSize(std::max(9, lineRoom * QFontInfo(font).pixelSize() /
                                          std::max(1, QFontMetrics(font).height())));
    // The font is only set when it differs, so a repeated call at the same sizes leaves the axis
    // alone.
    if (axis->labelsFont() != font)
        axis->setLabelsFont(font);
    const QFontMetrics metrics(font);
    QStringList labels;
    for (auto it = a.variants.crbegin(); it != a.variants.crend(); ++it) {
        QString label = analysisview::variantLabel(*it, metrics, width);
        // The axis takes a category once: two names elided alike are told apart unseen.
        while (labels.contains(label))
            label += QChar(0x200B);
        labels << label;
    }
    // setCategories replaces all categories at once, so their count and order stay those of the
    // bars.
    axis->setCategories(labels);
}

// Example: 10 variants with a 16-pixel line give 10 * 19 + 9 * 16 = 334 pixels.
int variantChartHeight(const analysis::Analysis& a) {
    // A label's rectangle is a little taller than its line; the title, the legend, the count
    // axis and the margins take about nine lines.
    const int line = QFontMetrics(variantFont()).height();
    return int(a.variants.size()) * (line + 3) + 9 * line;
}

// Only points within the plot's height and not right of it count. Points left of the plot are
// kept, so hovering a label finds its variant. The y is mapped through the first series to a
// category value and rounded to the nearest index. Reversing that index gives the place in
// a.variants: with 4 variants, category 3, the top bar, is variant 0.
qsizetype variantAt(QChart* chart, const analysis::Analysis& a, QPointF position) {
    const QRectF plot = chart->plotArea();
    if (chart->series().isEmpty() || position.y() < plot.top() || position.y() > plot.bottom() ||
        position.x() > plot.right())
        return -1;
    // The most rated variant is the last category.
    const qsizetype category = qRound64(chart->mapToValue(position, chart->series().first()).y());
    if (category < 0 || category >= a.variants.size())
        return -1;
    return a.variants.size() - 1 - category;
}

} // namespace analysischarts
