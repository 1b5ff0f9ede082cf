// Fixed texts of the program's message boxes and status line.
#pragma once

#include <QString>

namespace texts {

// An inline variable gives one shared object across every translation unit that includes this
// header.
inline const QString MessageTitle = QStringLiteral("Mavro系列软件");

inline const QString NoRatings = QStringLiteral("没有找到购买信息!");
inline const QString ResetDone = QStringLiteral("初始化完毕!");
// The status-line texts end in "..", while the matching message-box texts end in "!", as ResetDone
// does above.
inline const QString StatusResetDone = QStringLiteral("初始化完毕..");
inline const QString StatusCollected = QStringLiteral("采集完毕..");
inline const QString StatusChecking = QStringLiteral("检测更新中..");

inline const QString EmptyLink = QStringLiteral("请输入淘宝或天猫的商品链接!");
inline const QString BadAddress = QStringLiteral("地址输入错误!");
inline const QString NoItemId = QStringLiteral("商品链接中没有商品ID!");
inline const QString ShortLink = QStringLiteral("请粘贴商品页面的完整链接!");
inline const QString NotANumber = QStringLiteral("输入错误!请输入数字!");
inline const QString ItemPageFailed = QStringLiteral("商品页面读取失败!");
inline const QString RatingPageFailed = QStringLiteral("评价页面读取失败!");
inline const QString AccessRefused = QStringLiteral("淘宝拒绝了访问,请稍后再试!");
inline const QString StatusTaobaoItem = QStringLiteral("淘宝商品信息采集中..");
inline const QString StatusTmallItem = QStringLiteral("天猫商品信息采集中..");
inline const QString StatusItemPageFailed = QStringLiteral("商品页面读取失败..");
inline const QString StatusRatingPageFailed = QStringLiteral("评价页面读取失败..");
inline const QString StatusAccessRefused = QStringLiteral("访问被拒绝..");
// Several message-box texts have a Status counterpart for the status line, as this one pairs with
// StatusPageNotUnderstood and NoMoreRatings with StatusNoMoreRatings.
inline const QString PageNotUnderstood = QStringLiteral("无法识别评价页面,请检查链接或稍后再试!");
inline const QString StatusPageNotUnderstood = QStringLiteral("页面无法识别..");
inline const QString StatusStopped = QStringLiteral("已停止采集..");
inline const QString LoginExpired = QStringLiteral("登录信息已失效,请重新登录!");
inline const QString StatusLoginNeeded = QStringLiteral("需要登录..");
inline const QString NoSession = QStringLiteral("请先在登录信息中填写淘宝登录信息!");
inline const QString TokenFailed = QStringLiteral("评价接口令牌无法获取,请重新登录!");
// QString::arg puts the page number in place of %1, so page 12 shows 12 there. The two functions
// below fill their text the same way, and each returns a new QString on every call.
inline QString statusPageRefused(qint64 page) {
    return QStringLiteral("第%1页被拒绝访问..").arg(page);
}
inline QString statusPageFailed(qint64 page) {
    return QStringLiteral("第%1页读取失败..").arg(page);
}
inline QString statusNoNewRatings(qint64 page) {
    return QStringLiteral("第%1页没有新的评价..").arg(page);
}
inline const QString NoMoreRatings = QStringLiteral("已到最后一页,没有更多评价!");
inline const QString StatusNoMoreRatings = QStringLiteral("已到最后一页..");

// Shown after "QQ:" in the status bar.
inline const QString SupportContact = QStringLiteral("800061463");

} // namespace texts
