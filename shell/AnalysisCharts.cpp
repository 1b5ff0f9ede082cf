#include "shell/AnalysisCharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace analysischarts {

namespace {

const QColor kGood(0x4c, 0xaf, 0x50);
const QColor kNeutral(0xff, 0xa7, 0x26);
const QColor kBad(0xe5, 0x39, 0x35);
const QColor kUnclassified(0x9e, 0x9e, 0x9e);
const QColor kShare(0x3f, 0x51, 0xb5);

// More months than this turn their labels upright, to fit: a slanted label at either end
// would reach past the axis, and Qt Charts leaves such a label out.
constexpr qsizetype kFlatMonthLabels = 8;

// A scale from 0 whose ticks fall on whole, round numbers.
struct Scale {
    qint64 top = 1;
    int ticks = 2;
};

Scale scaleFor(double largest) {
    static constexpr std::array<qint64, 3> kSteps = {1, 2, 5};
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 base : kSteps) {
            const qint64 step = base * power;
            const auto steps = std::max<qint64>(1, qint64(std::ceil(largest / double(step))));
            if (steps <= 5)
                return {step * steps, int(steps) + 1};
        }
    }
}

// A step for `ticks` ticks whose top reaches `largest` percent, at most 100.
qint64 percentTop(double largest, int ticks) {
    static constexpr std::array<qint64, 8> kSteps = {1, 2, 5, 10, 20, 25, 50, 100};
    const qint64 intervals = ticks - 1;
    for (const qint64 step : kSteps) {
        if (double(step * intervals) >= largest && step * intervals <= 100)
            return step * intervals;
    }
    return 100;
}

QBarSet* barSet(const QString& label, const char* name, QColor colour) {
    auto* set = new QBarSet(label);
    set->setObjectName(QString::fromLatin1(name));
    set->setColor(colour);
    set->setBorderColor(colour);
    return set;
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

} // namespace

QChart* monthChart(const analysis::Analysis& a) {
    QChart* chart = newChart(QStringLiteral("按月份"));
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

    QStringList months;
    double largest = 0, largestShare = 0;
    for (qsizetype i = 0; i < a.months.size(); ++i) {
        const analysis::MonthCounts& m = a.months[i];
        months << analysisview::monthLabel(m.month);
        *good << double(m.good);
        *neutral << double(m.neutral);
        *bad << double(m.bad);
        if (none)
            *none << double(m.unclassified);
        largest = std::max(largest, double(m.good + m.neutral + m.bad + m.unclassified));
        // A month without ratings has no share: the line passes it by.
        if (m.neutralBadShare) {
            const double percent = double(*m.neutralBadShare) / 10;
            share->append(double(i), percent);
            largestShare = std::max(largestShare, percent);
        }
    }

    auto* bars = new QStackedBarSeries;
    bars->setObjectName(QStringLiteral("monthBars"));
    bars->append({good, neutral, bad});
    if (none)
        bars->append(none);
    chart->addSeries(bars);

    auto* monthAxis = new QBarCategoryAxis;
    monthAxis->setObjectName(QStringLiteral("monthAxis"));
    monthAxis->append(months);
    monthAxis->setTruncateLabels(false);
    if (months.size() > kFlatMonthLabels)
        monthAxis->setLabelsAngle(-90);
    chart->addAxis(monthAxis, Qt::AlignBottom);
    bars->attachAxis(monthAxis);

    const Scale scale = scaleFor(largest);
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
        delete share;
        return chart;
    }
    chart->addSeries(share);
    share->attachAxis(monthAxis);
    auto* shareAxis = new QValueAxis;
    shareAxis->setObjectName(QStringLiteral("shareAxis"));
    shareAxis->setTitleText(QStringLiteral("中差评占比(%)"));
    shareAxis->setRange(0, double(percentTop(largestShare, scale.ticks)));
    shareAxis->setTickCount(scale.ticks);
    shareAxis->setLabelFormat(QStringLiteral("%d"));
    shareAxis->setGridLineVisible(false);
    chart->addAxis(shareAxis, Qt::AlignRight);
    share->attachAxis(shareAxis);
    return chart;
}

QChart* variantChart(const analysis::Analysis& a) {
    QChart* chart = newChart(QStringLiteral("按规格"));
    QBarSet* complaints =
        a.graded ? barSet(QStringLiteral("中评+差评"), "variantComplaints", kBad) : nullptr;
    QBarSet* others = barSet(a.graded ? QStringLiteral("其他评价") : QStringLiteral("评价"),
                             "variantOthers", a.graded ? kGood : kUnclassified);
    QStringList labels;
    double largest = 0;
    // Bars go up from the first category: the most rated variant comes last, on top.
    for (auto it = a.variants.crbegin(); it != a.variants.crend(); ++it) {
        labels << analysisview::variantLabel(*it);
        if (complaints)
            *complaints << double(it->neutralBad);
        *others << double(it->count - (complaints ? it->neutralBad : 0));
        largest = std::max(largest, double(it->count));
    }
    auto* bars = new QHorizontalStackedBarSeries;
    bars->setObjectName(QStringLiteral("variantBars"));
    if (complaints)
        bars->append(complaints);
    bars->append(others);
    chart->addSeries(bars);

    auto* variantAxis = new QBarCategoryAxis;
    variantAxis->setObjectName(QStringLiteral("variantAxis"));
    variantAxis->append(labels);
    // A variant is told by its whole text: the bars make room for it.
    variantAxis->setTruncateLabels(false);
    QFont small = variantAxis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    variantAxis->setLabelsFont(small);
    chart->addAxis(variantAxis, Qt::AlignLeft);
    bars->attachAxis(variantAxis);

    const Scale scale = scaleFor(largest);
    auto* countAxis = new QValueAxis;
    countAxis->setObjectName(QStringLiteral("variantCountAxis"));
    countAxis->setRange(0, double(scale.top));
    countAxis->setTickCount(scale.ticks);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(countAxis, Qt::AlignBottom);
    bars->attachAxis(countAxis);
    return chart;
}

} // namespace analysischarts
