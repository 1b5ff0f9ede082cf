/*
 * Starts from the built-in host defaults and lets each environment variable that is set and not
 * empty replace one entry.
 */
#include "net/Hosts.h"

#include <QtGlobal>

namespace hosts {

namespace {
void overrideFrom(QString& host, const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
        host = value;
}
} // namespace

Hosts fromEnvironment() {
    Hosts out;
    overrideFrom(out.taobao, "VANTOR_TAOBAO_HOST");
    overrideFrom(out.tmall, "VANTOR_TMALL_HOST");
    overrideFrom(out.rate, "VANTOR_RATE_HOST");
    overrideFrom(out.api, "VANTOR_API_HOST");
    overrideFrom(out.update, "VANTOR_UPDATE_HOST");
    overrideFrom(out.forum, "VANTOR_FORUM_URL");
    while (out.forum.endsWith(u'/'))
        out.forum.chop(1);
    return out;
}

} // namespace hosts
