// Fixed texts of the program's message boxes and status line.
#pragma once

#include <QString>

namespace texts {

inline const QString MessageTitle = QStringLiteral("Mavro系列软件");

inline const QString NoRatings = QStringLiteral("没有找到购买信息!");
inline const QString ResetDone = QStringLiteral("初始化完毕!");
inline const QString StatusResetDone = QStringLiteral("初始化完毕..");
inline const QString StatusCollected = QStringLiteral("采集完毕..");
inline const QString StatusChecking = QStringLiteral("检测更新中..");

// Shown after "QQ:" in the status bar.
inline const QString SupportContact = QStringLiteral("800061463");

} // namespace texts
