/*
 * Turns a library fault into the text the user is shown; the faults tied to a file name it in the
 * system's own separators, the moved copy's path for a broken library and the library's path for a
 * missing, foreign or unreadable one.
 */
#include "app/LibraryTexts.h"

#include <QDir>

QString libraryFaultText(const library::Problem& problem) {
    using library::Fault;
    const QString path = QDir::toNativeSeparators(problem.path);
    switch (problem.fault) {
    case Fault::Broken:
        return QStringLiteral("评价库文件已损坏,已另存为:") +
               QDir::toNativeSeparators(problem.movedTo);
    case Fault::Locked:
        return QStringLiteral("评价库正被其他程序使用,本次采集不保存到评价库");
    case Fault::Unwritable:
        return QStringLiteral("评价库无法写入,本次采集不保存到评价库");
    case Fault::Newer:
        return QStringLiteral("评价库版本较新,请升级本程序");
    case Fault::LockedForReading:
        return QStringLiteral("评价库被其他程序占用,请稍后再试!");
    case Fault::Missing:
        return QStringLiteral("评价库文件不存在:") + path;
    case Fault::NotALibrary:
        return QStringLiteral("评价库文件已损坏或不是评价库:") + path;
    case Fault::Unreadable:
        return QStringLiteral("评价库文件无法读取:") + path;
    }
    // Reached only for a fault value outside the listed cases: no text.
    return {};
}
