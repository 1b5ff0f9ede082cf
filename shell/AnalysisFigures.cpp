#include "shell/AnalysisFigures.h"

namespace analysisview {

Figures figuresOf(const QList<Rating>& ratings) {
    Figures figures;
    figures.analysis = analysis::analyse(ratings);
    for (const Rating& r : ratings) {
        if (r.grade == Grade::Good)
            ++figures.good;
        else if (r.grade != Grade::None || !figures.analysis.graded)
            ++figures.complaints;
    }
    return figures;
}

QString monthLabel(QDate month) {
    return month.toString(QStringLiteral("yyyy-MM"));
}

double percentOf(qint64 part, qint64 whole) {
    return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
}

QString percentText(double percent) {
    return QString::number(percent, 'f', 1) + u'%';
}

QString variantLabel(const analysis::VariantCounts& variant, bool graded) {
    const QString name =
        variant.variant.trimmed().isEmpty() ? QStringLiteral("无规格") : variant.variant;
    QString label = name + QStringLiteral("  %1条").arg(variant.count);
    if (graded)
        label +=
            QStringLiteral(" · 中差评") + percentText(percentOf(variant.neutralBad, variant.count));
    return label;
}

QString shareRatioText(const analysis::TermCounts& term, const Figures& figures) {
    if (term.good == 0 || figures.good == 0)
        return QStringLiteral("仅中差评");
    const double ratio = (double(term.neutralBad) / double(figures.complaints)) /
                         (double(term.good) / double(figures.good));
    return QString::number(ratio, 'f', 1);
}

} // namespace analysisview
