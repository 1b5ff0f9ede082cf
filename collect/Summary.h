// Texts of the summary labels sp, xxfw, yh, hp2, zp2, cp2 and jy.
#pragma once

#include <QString>

struct SummaryTexts {
    QString sp, xxfw, yh, hp2, zp2, cp2;
};

// What the labels show after a reset, and when the window opens.
SummaryTexts resetSummaryTexts();

// What the labels show at the end of a run.
SummaryTexts runSummaryTexts(const QString& itemTitle, const QString& pageText, qint64 users,
                             qint64 good, qint64 neutral, qint64 bad);

// The buying advice label never changes.
inline const QString BuyingAdviceText = QStringLiteral("购买建议:商品信息全部采集后才可会显示此项");
