#include "shell/UpdateCheck.h"

#include "net/Hosts.h"

namespace update {

QString address() {
    return QStringLiteral("http://") + hosts::updateHost() +
           QStringLiteral("/zivuvizorov/vantor/jc.txt");
}

QString downloadPage() {
    return hosts::forumUrl() + QStringLiteral("/thread-6463-1-1.html");
}

Outcome judge(const std::optional<Inet::Reply>& reply) {
    // An error page is no version tag: a missing update file must not end every start.
    if (!reply || reply->status < 200 || reply->status > 299 || reply->body.isEmpty())
        return Outcome::Failed;
    return reply->body == CurrentVersion ? Outcome::Current : Outcome::Newer;
}

QString newerText(const QString& reply) {
    return QStringLiteral("发现最新版本![") + reply +
           QStringLiteral("]\r\n \r\n确定后自动打开更新地址!");
}

} // namespace update
