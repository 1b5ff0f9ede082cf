/*
 * Lists the files built into the program as resources and copies each into the program's
 * directory, one after another in the list's order. Each copy is written in full or not at all.
 */
#include "shell/SupportFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

const QList<SupportFile>& supportFiles() {
    // Built once, on the first call, and shared by every caller through the returned reference.
    static const QList<SupportFile> files = {
        {QStringLiteral(":/support/skinh.she"), QStringLiteral("skinh.she")},
        {QStringLiteral(":/support/mavro.mp3"), QStringLiteral("mavro.mp3")},
    };
    return files;
}

void writeSupportFiles(const QString& appDir) {
    const QDir dir(appDir);
    for (const SupportFile& file : supportFiles()) {
        QFile resource(file.resource);
        if (!resource.open(QIODevice::ReadOnly))
            continue;
        // Written aside and renamed into place, so a failed write leaves the old file whole.
        QSaveFile out(QDir::toNativeSeparators(dir.filePath(file.name)));
        if (!out.open(QIODevice::WriteOnly))
            continue;
        out.write(resource.readAll());
        // Only commit() moves the written file into place; a QSaveFile left uncommitted throws its
        // bytes away.
        out.commit();
    }
}
