#include "shell/AnalysisFigures.h"

namespace analysisview {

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

QString shareRatioText(const analysis::TermCounts& term, const analysis::Analysis& figures) {
    if (term.good == 0 || figures.good == 0)
        return QStringLiteral("仅中差评");
    const double ratio = (double(term.neutralBad) / double(figures.complaints)) /
                         (double(term.good) / double(figures.good));
    return QString::number(ratio, 'f', 1);
}

} // namespace analysisview
