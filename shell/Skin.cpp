#include "shell/Skin.h"

#include <QApplication>
#include <QFile>

int SkinH_AttachEx(const QString& path, const QString& password) {
    Q_UNUSED(password);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return 0;
}
