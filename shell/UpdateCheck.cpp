/*
 * Works out the update file's address, reads a version tag out of the server's reply and judges it
 * against this program's version. UpdateChecker asks through the shared fetcher, and a single-shot
 * timer races the reply. Whichever comes first ends the check with one finished() signal: the
 * reply's handler stops the timer, and giveUp() cancels the reply.
 */
#include "shell/UpdateCheck.h"

#include "net/Fetch.h"

#include <utility>

namespace update {

QString address(const hosts::Hosts& hosts) {
    return QStringLiteral("http://") + hosts.update + QStringLiteral("/zivuvizorov/vantor/jc.txt");
}

QString downloadPage(const hosts::Hosts& hosts) {
    return hosts.forum + QStringLiteral("/thread-6463-1-1.html");
}

std::optional<QString> versionOf(const fetch::Result& reply) {
    // An error page is no version tag: a missing update file must not end every start.
    if (!reply.isPage() || reply.status < 200 || reply.status > 299)
        return std::nullopt;
    QString text = reply.body;
    // Without this, a tag saved with a byte-order mark would never equal CurrentVersion.
    if (text.startsWith(u'\uFEFF'))
        text.remove(0, 1);
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    // Only one trailing break was chopped, so "V2\n\n" becomes "V2\n" and is rejected here for the
    // line feed it still holds.
    if (text.isEmpty() || text.size() > 32 || text.contains(u'<') || text.contains(u'\n') ||
        text.contains(u'\r'))
        return std::nullopt;
    return text;
}

Outcome judge(const fetch::Result& reply) {
    const std::optional<QString> version = versionOf(reply);
    if (!version)
        return Outcome::Failed;
    // Any readable tag other than CurrentVersion counts as newer, so a reply of "V1" also gives
    // Newer.
    return *version == CurrentVersion ? Outcome::Current : Outcome::Newer;
}

QString newerText(const QString& reply) {
    return QStringLiteral("发现最新版本![") + reply +
           QStringLiteral("]\r\n \r\n确定后自动打开更新地址!");
}

} // namespace update

UpdateChecker::UpdateChecker(fetch::Fetcher& fetcher, QObject* parent)
    : QObject(parent), fetcher_(fetcher) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, &UpdateChecker::giveUp);
}

UpdateChecker::~UpdateChecker() {
    cancel();
}

void UpdateChecker::start() {
    cancel();
    reply_ = fetcher_.get({update::address(fetcher_.hosts()), {}}, this);
    connect(reply_, &fetch::Reply::finished, this, [this](const fetch::Result& reply) {
        // Cleared before the signal, so isRunning() is already false when listeners of finished()
        // run.
        reply_ = nullptr;
        limit_.stop();
        Q_EMIT finished(update::judge(reply), update::versionOf(reply).value_or(QString()));
    });
    // The input stays locked while the check runs: a silent server must not hold it long.
    limit_.start(timeLimit_);
}

void UpdateChecker::giveUp() {
    // The reply is dropped before the signal, so its own handler cannot emit finished() a second
    // time.
    cancel();
    Q_EMIT finished(update::Outcome::Failed, QString());
}

void UpdateChecker::cancel() {
    limit_.stop();
    // std::exchange clears reply_ before cancel() is called on the old reply.
    if (reply_)
        std::exchange(reply_, nullptr)->cancel();
}
