#include "net/Hosts.h"

#include <QtGlobal>

namespace hosts {

namespace {
QString setting(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

QString taobaoHost() {
    return setting("VANTOR_TAOBAO_HOST", "item.taobao.com");
}
QString tmallHost() {
    return setting("VANTOR_TMALL_HOST", "detail.tmall.com");
}
QString rateHost() {
    return setting("VANTOR_RATE_HOST", "rate.taobao.com");
}
QString updateHost() {
    return setting("VANTOR_UPDATE_HOST", "dl.mavro-soft.com");
}

QString forumUrl() {
    QString url = setting("VANTOR_FORUM_URL", "http://bbs.mavro-soft.com");
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace hosts
