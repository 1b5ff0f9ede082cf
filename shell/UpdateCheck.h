// The update check: the addresses it uses, how a reply is judged, the texts it shows, and the
// job that asks the download server.
#pragma once

#include "net/Fetch.h"
#include "net/Hosts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace update {

// The version tag of this program.
inline const QString CurrentVersion = QStringLiteral("V2");

inline const QString FailedTitle = QStringLiteral("Pellam提示");
inline const QString FailedText = QStringLiteral("检测更新失败!请您稍后再试,暂时使用原版");
inline const QString LoadedStatus = QStringLiteral("程序已加载完毕...");

// The update file on the maker's download server.
QString address(const hosts::Hosts& hosts);
// The forum page that offers the newer version.
QString downloadPage(const hosts::Hosts& hosts);

enum class Outcome {
    Failed,  // no reply, an error status or an empty file: work on with this version
    Current, // the server names this version
    Newer,   // any other reply
};

// The version tag a reply names: after a leading byte-order mark and one trailing line break go,
// one line of at most 32 characters without "<". None for anything else (an HTML page from a
// login portal, a long text, an empty reply) or a status outside 200 to 299.
std::optional<QString> versionOf(const fetch::Result& reply);

// Judges a reply: the current version, a newer one, or a failed check.
Outcome judge(const fetch::Result& reply);

// The notice for a newer version; the reply is only shown, never followed.
QString newerText(const QString& reply);

} // namespace update

// Asks the download server for the current version, without holding the caller.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // Asks through `fetcher`, which must outlive the checker, at its update host.
    explicit UpdateChecker(fetch::Fetcher& fetcher, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // A server that has not answered within this time fails the check; 10 s unless changed
    // (tests shorten it).
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

    // Starts a check; one still running is dropped first.
    void start();
    // Ends the check in flight; finished() does not arrive for it.
    void cancel();
    bool isRunning() const { return reply_ != nullptr; }

Q_SIGNALS:
    // `version` is the tag the server named; it matters only for a newer version.
    void finished(update::Outcome outcome, const QString& version);

private:
    void giveUp();

    fetch::Fetcher& fetcher_;
    QPointer<fetch::Reply> reply_;
    QTimer limit_;
    std::chrono::milliseconds timeLimit_{10'000};
};
