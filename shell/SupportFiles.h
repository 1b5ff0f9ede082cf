// The support files written into the program's directory at every start.
#pragma once

#include <QList>
#include <QString>

struct SupportFile {
    QString resource; // Qt resource holding the bytes
    QString name;     // file name inside the program's directory
};

// The support files in the order they are written.
const QList<SupportFile>& supportFiles();

// Writes every support file into appDir so that it holds exactly its resource's bytes. A file
// whose resource is missing or whose path cannot be written is skipped, silently, and keeps
// its old content.
void writeSupportFiles(const QString& appDir);
