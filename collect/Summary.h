// Texts of the summary labels: item, page range, buyers listed, the three counts, the advice.
#pragma once

#include <QString>

struct SummaryTexts {
    QString item, range, users, good, neutral, bad;
};

// What the labels show after a reset, and when the window opens.
SummaryTexts resetSummaryTexts();

// What the labels show at the end of a run.
SummaryTexts runSummaryTexts(const QString& itemTitle, const QString& pageText, qint64 users,
                             qint64 good, qint64 neutral, qint64 bad);

// The buying advice label never changes.
inline const QString BuyingAdviceText = QStringLiteral("购买建议:商品信息全部采集后才可会显示此项");
