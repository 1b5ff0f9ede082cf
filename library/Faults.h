// The faults of a library file, and how the library names them to the user.
#pragma once

#include <QSqlError>
#include <QString>

namespace library {

enum class Fault { Broken, Locked, Unwritable, Newer };

// The fault an SQLite error of the file stands for.
Fault faultOf(const QSqlError& error);

// Followed by the name the broken file was moved to.
inline const QString BrokenText = QStringLiteral("评价库文件已损坏,已另存为:");
inline const QString LockedText = QStringLiteral("评价库正被其他程序使用,本次采集不保存到评价库");
inline const QString UnwritableText = QStringLiteral("评价库无法写入,本次采集不保存到评价库");
inline const QString NewerText = QStringLiteral("评价库版本较新,请升级本程序");

// Reading without writing. The texts that end in ":" are followed by the file's name.
inline const QString LockedForReadingText = QStringLiteral("评价库被其他程序占用,请稍后再试!");
inline const QString MissingText = QStringLiteral("评价库文件不存在:");
inline const QString NotALibraryText = QStringLiteral("评价库文件已损坏或不是评价库:");
inline const QString UnreadableText = QStringLiteral("评价库文件无法读取:");

} // namespace library
