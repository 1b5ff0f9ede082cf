#include "results/AppendFile.h"

#include <QFile>

AppendResult appendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return AppendResult::OpenFailed;
    const bool written = file.write(bytes) == bytes.size();
    // Flushing is where a full disk shows; closing happens in any case.
    const bool flushed = file.flush();
    file.close();
    return written && flushed ? AppendResult::Done : AppendResult::WriteFailed;
}
