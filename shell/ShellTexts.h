// Fixed texts of the main window's own commands: restart, the closing dialog, the forum and the
// analysis window.
#pragma once

#include <QString>

namespace texts {

// Where the login session is entered, told with the box that asks for it.
inline const QString SessionWhere =
    QStringLiteral("\n登录信息在“请输入淘宝或天猫商品链接”框的右键菜单中,或点击 功能 ▾ 按钮。");

inline const QString AskRestart = QStringLiteral("确定要重启程序吗?");
// The line breaks are lone CRs.
inline const QString AskQuit = QStringLiteral("感谢您对Pellam、对Mavro系列的软件的支持!\r \r"
                                              "是否退出并到论坛可以下载更多Mavro系列原创免费软件?");
// Followed by the address that could not be opened.
inline const QString CannotOpenBrowser = QStringLiteral("无法打开浏览器,请手动访问:");

inline const QString NothingToAnalyse = QStringLiteral("没有可分析数据!");

} // namespace texts
