/*
 * Returns `path` when it opens for reading, else the built-in resource copy.
 */
#include "shell/SupportFallback.h"

#include <QFile>

QString readableSupportFile(const QString& path, const QString& name) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return path;
    return QStringLiteral(":/support/") + name;
}
