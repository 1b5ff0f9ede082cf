// The built-in copy of a support file, for when the copy in the program's directory is unreadable.
#pragma once

#include <QString>

// `path` when that file can be read, else the program's built-in copy ":/support/<name>".
QString readableSupportFile(const QString& path, const QString& name);
