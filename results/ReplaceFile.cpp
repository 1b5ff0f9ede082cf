#include "results/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace {

// As many links as a path may pass through on Linux.
constexpr int kMaxLinks = 40;

// A path as the file system takes it: wide on Windows, the local 8-bit encoding elsewhere.
std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A new, empty file with a free name beside the target, or an empty path. The name is plain
// ASCII, so any library can open it; made with NewOnly, the file has the permissions the
// user's new files get.
QString newFileBeside(const QFileInfo& target) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = target.absolutePath() + QStringLiteral("/.vantor-") +
                             QString::number(QRandomGenerator::global()->generate64(), 36) +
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
    QFileInfo target(path);
    // A link is followed, through links to links: the file it points to is the one replaced.
    for (int hops = 0; target.isSymLink(); ++hops) {
        if (hops == kMaxLinks)
            return false;
        target = QFileInfo(target.symLinkTarget());
    }
    if (target.isDir() || !target.dir().exists() || (target.exists() && !target.isWritable()))
        return false;
    const QString temporary = newFileBeside(target);
    if (temporary.isEmpty())
        return false;
    bool written = write(temporary);
    if (written && target.exists())
        written = QFile::setPermissions(temporary, target.permissions());
    std::error_code error;
    if (written)
        std::filesystem::rename(nativePath(temporary), nativePath(target.absoluteFilePath()),
                                error);
    if (!written || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
