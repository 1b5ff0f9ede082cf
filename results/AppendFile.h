// Appending bytes to a file without ever touching what it already holds.
#pragma once

#include <QByteArray>
#include <QString>

enum class AppendResult { Done, OpenFailed, WriteFailed };

// Opens `path` for appending (creating it), writes `bytes` in one call and closes it.
AppendResult appendToFile(const QString& path, const QByteArray& bytes);
