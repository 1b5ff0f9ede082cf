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

// Opens `file` as a new, empty file with a free name beside the target. NewOnly never opens a
// file or link that is already there. Over an earlier file, others may not read the new one
// while it is written; a new name gets what any new file gets.
bool openNewFileBeside(const QFileInfo& target, QFile& file) {
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(target.absolutePath() + QStringLiteral("/.vantor-") +
                         QString::number(QRandomGenerator::global()->generate64(), 36) +
                         QStringLiteral(".tmp"));
        const bool opened = target.exists() ? file.open(mode, QFile::ReadOwner | QFile::WriteOwner)
                                            : file.open(mode);
        if (opened)
            return true;
        // Another name is tried only when this one is taken, by a dangling link too.
        const QFileInfo taken(file.fileName());
        if (!taken.exists() && !taken.isSymLink())
            return false;
    }
    return false;
}

} // namespace

bool replaceFile(const QString& path, const std::function<bool(QFile& file)>& write) {
    QFileInfo target(path);
    // A link is followed, through links to links: the file it points to is the one replaced.
    for (int hops = 0; target.isSymLink(); ++hops) {
        if (hops == kMaxLinks)
            return false;
        target = QFileInfo(target.symLinkTarget());
    }
    if (target.isDir() || !target.dir().exists() || (target.exists() && !target.isWritable()))
        return false;
    QFile file;
    if (!openNewFileBeside(target, file))
        return false;
    bool written = write(file);
    // On the open file, so the permissions go to the file written, whatever its name now is.
    if (written && target.exists())
        written = file.setPermissions(target.permissions());
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    std::error_code error;
    if (written)
        std::filesystem::rename(nativePath(file.fileName()), nativePath(target.absoluteFilePath()),
                                error);
    if (!written || error) {
        file.remove();
        return false;
    }
    return true;
}
