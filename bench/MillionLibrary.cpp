#include "bench/MillionLibrary.h"

#include "bench/ItemRatings.h"
#include "library/Library.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>

namespace {

constexpr int kPageSize = 1000;

// Saves the pages as one run to the item's end and waits until the library is done.
bool save(const QString& path) {
    Library library(path);
    bool saving = false;
    {
        QEventLoop loop;
        QObject::connect(&library, &Library::opened, &loop, [&](const Library::Opening& opening) {
            saving = opening.saving;
            loop.quit();
        });
        library.open();
        loop.exec();
    }
    if (!saving)
        return false;
    bool stopped = false;
    QObject::connect(&library, &Library::savingStopped, [&stopped] { stopped = true; });
    const QDateTime start = QDateTime::currentDateTime();
    const Library::RunId run = library.beginRun(millionItem(), start);
    const qint64 pages = kMillion / kPageSize;
    for (qint64 page = 1; page <= pages; ++page) {
        QList<Rating> ratings =
            itemRatings((page - 1) * kPageSize, kPageSize, kMillion, unsigned(page));
        for (Rating& r : ratings)
            r.page = page;
        library.savePage(run, page, ratings);
        // The writer's queue holds a few pages at a time rather than all of them.
        if (page % 20 == 0) {
            QEventLoop loop;
            QObject::connect(&library, &Library::flushed, &loop, &QEventLoop::quit);
            library.flush();
            loop.exec();
        }
    }
    RunEnd end;
    end.kind = RunEnd::Kind::ItemEnd;
    end.singlePage = false;
    end.page = pages;
    end.lastPageReached = true;
    library.endRun(run, end, QDateTime::currentDateTime());
    QEventLoop loop;
    QObject::connect(&library, &Library::flushed, &loop, &QEventLoop::quit);
    library.flush();
    loop.exec();
    return !stopped;
}

} // namespace

const Item& millionItem() {
    static const Item item{Market::Taobao, QStringLiteral("1000000"), QStringLiteral("7"),
                           QStringLiteral("新款双肩包 大容量通勤背包")};
    return item;
}

QString millionItemLink() {
    return QStringLiteral("https://item.taobao.com/item.htm?id=") + millionItem().itemId;
}

QString millionLibrary() {
    // Named for what it holds: a change of the ratings or the schema needs a new name.
    const QString path = QDir::temp().filePath(QStringLiteral("vantor-bench-million-1.sqlite"));
    if (QFile::exists(path))
        return path;
    const QString made = path + QStringLiteral(".making");
    for (const QString& part : QStringList{made, made + u"-wal", made + u"-shm"})
        QFile::remove(part);
    if (!save(made) || !QFile::rename(made, path))
        return {};
    return path;
}
