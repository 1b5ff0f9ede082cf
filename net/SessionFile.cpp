#include "net/SessionFile.h"

#include <QFile>
#include <QFileInfo>

namespace session {

FileReading readFile(const QString& path) {
    FileReading reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return reading;
    // One byte past the limit tells a file that is too large, as /dev/zero is.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        reading.tooLarge = true;
        return reading;
    }
    reading.text = QString::fromUtf8(bytes);
#ifdef Q_OS_UNIX
    // Qt reports every file readable by all on Windows, where permissions are no such bits.
    reading.exposed =
        (QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
#endif
    return reading;
}

} // namespace session
