// The update check's rules: the addresses it uses, how a reply is judged, the texts it shows.
#pragma once

#include "net/Inet.h"

#include <QString>

#include <optional>

namespace update {

// The version tag of this program.
inline const QString CurrentVersion = QStringLiteral("V2");

inline const QString FailedTitle = QStringLiteral("Pellam提示");
inline const QString FailedText = QStringLiteral("检测更新失败!请您稍后再试,暂时使用原版");
inline const QString LoadedStatus = QStringLiteral("程序已加载完毕...");

// The update file on the maker's download server.
QString address();
// The forum page that offers the newer version.
QString downloadPage();

enum class Outcome {
    Failed,  // no reply, an error status or an empty file: work on with this version
    Current, // the server names this version
    Newer,   // any other reply
};

// Judges a reply; nothing when the request failed. The body is compared whole, without
// trimming, with the current version.
Outcome judge(const std::optional<Inet::Reply>& reply);

// The notice for a newer version; the reply is only shown, never followed.
QString newerText(const QString& reply);

} // namespace update
