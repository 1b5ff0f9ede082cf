// A login session given as a file: read with care, as it may be anything the user names.
#pragma once

#include <QString>

#include <optional>

namespace session {

// A Cookie header or a cookies.txt is far smaller; a larger file holds no session.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;

struct FileReading {
    std::optional<QString> text; // none: the file could not be read, or is too large
    bool tooLarge = false;
    bool exposed = false; // users other than its owner may read it (known on POSIX systems)
};

// Reads at most MaxFileBytes + 1 bytes of the file, never the whole of a larger one.
FileReading readFile(const QString& path);

// Each followed by the file's name.
inline const QString TooLargeText = QStringLiteral("登录信息文件过大(超过1MB),无法使用:");
inline const QString ExposedText =
    QStringLiteral("登录信息文件可被其他用户读取,建议改为仅本用户可读:");
inline const QString MadePrivateText =
    QStringLiteral("登录信息文件曾可被其他用户读取,已改为仅本用户可读:");

} // namespace session
