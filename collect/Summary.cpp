/*
 * Builds the summary label texts: NONE placeholders after a reset, the run's figures each followed
 * by a unit, and the buying advice from the good-rating rate in tenths of a percent.
 */
#include "collect/Summary.h"

#include "core/Rates.h"

SummaryTexts resetSummaryTexts() {
    return {QStringLiteral("商品名称:NONE"), QStringLiteral("采集范围:NONE"),
            QStringLiteral("淘宝用户:NONE"), QStringLiteral("好评数:NONE"),
            QStringLiteral("中评数:NONE"),   QStringLiteral("差评数:NONE")};
}

SummaryTexts runSummaryTexts(const QString& itemTitle, const QString& pageText, qint64 users,
                             qint64 good, qint64 neutral, qint64 bad) {
    const QString unit = QStringLiteral("个");
    return {QStringLiteral("商品名称:") + itemTitle,
            QStringLiteral("采集范围:第") + pageText + QStringLiteral("页"),
            QStringLiteral("淘宝用户:") + QString::number(users) + unit,
            QStringLiteral("好评数:") + QString::number(good) + unit,
            QStringLiteral("中评数:") + QString::number(neutral) + unit,
            QStringLiteral("差评数:") + QString::number(bad) + unit};
}

// Neutral and bad go in together as the non-good share; with nothing graded goodRate gives none,
// and so no advice. For 95 good, 3 neutral and 2 bad, the rate is 950 tenths, shown as 95.0%,
// which falls in the second band.
std::optional<QString> buyingAdvice(qint64 good, qint64 neutral, qint64 bad) {
    const std::optional<qint64> tenths = goodRate(good, neutral + bad);
    if (!tenths)
        return std::nullopt;
    const QString rate =
        QStringLiteral("购买建议:好评率") + tenthsText(*tenths) + QStringLiteral("%,");
    // The bands are in tenths: 98.0%, 95.0% and 90.0%, each including its lower bound.
    if (*tenths >= 980)
        return rate + QStringLiteral("可以放心购买");
    if (*tenths >= 950)
        return rate + QStringLiteral("建议购买");
    if (*tenths >= 900)
        return rate + QStringLiteral("请谨慎购买");
    return rate + QStringLiteral("不建议购买");
}
