/*
 * Builds the status line's text for a run over pages in one of four forms: a retry notice, a
 * page-of-pages line with the minutes left once the last page is known, a countdown to the next
 * page, or the page being read.
 */
#include "shell/ProgressText.h"

#include <algorithm>
#include <cmath>

QString progressText(const CollectionRun::Progress& progress, double meanPauseSeconds) {
    if (progress.retry > 0)
        return QStringLiteral("第%1页读取失败,%2秒后重试(第%3次)..")
            .arg(progress.page)
            .arg(progress.secondsToNext)
            .arg(progress.retry);
    // Example: page 3 of 10, 20 seconds to the next page and a mean pause of 30 give 20 + 7 × 30 =
    // 230 seconds, which rounds up to 4 minutes.
    if (progress.lastPage > 0 && progress.page <= progress.lastPage) {
        // Each page after this one waits a pause first; the fetches themselves are short.
        const double seconds = std::max(progress.secondsToNext, 0) +
                               double(progress.lastPage - progress.page) * meanPauseSeconds;
        // A negative countdown counts as 0, and the estimate never shows fewer than 1 minute.
        const auto minutes = std::max<qint64>(1, qint64(std::ceil(seconds / 60)));
        return QStringLiteral("第%1/%2页 · 已采集%3条 · 约剩%4分钟")
            .arg(progress.page)
            .arg(progress.lastPage)
            .arg(progress.ratings)
            .arg(minutes);
    }
    if (progress.secondsToNext >= 0)
        return QStringLiteral("已采集%1条评价,%2秒后采集第%3页..")
            .arg(progress.ratings)
            .arg(progress.secondsToNext)
            .arg(progress.page);
    return QStringLiteral("正在采集第%1页,已采集%2条评价..")
        .arg(progress.page)
        .arg(progress.ratings);
}

QString collectedText(qint64 ratings) {
    return QStringLiteral("采集完成,共%1条评价").arg(ratings);
}
