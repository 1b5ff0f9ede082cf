/*
 * Replaces the application-wide style sheet with the UTF-8 text of one file.
 */
#include "shell/Skin.h"

#include <QApplication>
#include <QFile>

void applySkin(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}
