#include "shell/AnalysisFigures.h"

#include "core/Rates.h"

namespace analysisview {

QString monthLabel(QDate month) {
    return month.toString(QStringLiteral("yyyy-MM"));
}

QString percentText(qint64 tenths) {
    return tenthsText(tenths) + u'%';
}

QString variantLabel(const analysis::VariantCounts& variant) {
    const QString name =
        variant.variant.trimmed().isEmpty() ? QStringLiteral("无规格") : variant.variant;
    QString label = name + QStringLiteral("  %1条").arg(variant.count);
    if (variant.neutralBadShare)
        label += QStringLiteral(" · 中差评") + percentText(*variant.neutralBadShare);
    return label;
}

QString shareRatioText(const analysis::TermCounts& term) {
    return term.shareRatio ? tenthsText(*term.shareRatio) : QStringLiteral("仅中差评");
}

} // namespace analysisview
