#include "results/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace {

// A new, empty file with a free name beside the target, or an empty path. Made with NewOnly,
// it has the permissions the user's new files get.
QString newFileBeside(const QFileInfo& target) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             u'.' + QString::number(QRandomGenerator::global()->generate(), 36) +
                             QStringLiteral(".tmp");
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!file.exists())
            return {};
    }
    return {};
}

} // namespace

bool replaceFile(const QString& path, const std::function<bool(const QString& temporary)>& write) {
    const QFileInfo target(path);
    if (target.isDir() || !target.dir().exists())
        return false;
    const QString temporary = newFileBeside(target);
    if (temporary.isEmpty())
        return false;
    bool written = write(temporary);
    if (written && target.exists())
        written = QFile::setPermissions(temporary, target.permissions());
    std::error_code error;
    if (written)
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                                std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    if (!written || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
