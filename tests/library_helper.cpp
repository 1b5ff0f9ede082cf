// Another program at the ratings library, for tst_library:
//   library_helper write FILE   saves pages of 20 ratings through the library's writer, one
//                               after another, printing "saved N" once page N is committed,
//                               until it is killed;
//   library_helper lock FILE    holds the file's write lock, printing "locked" once it has it,
//                               until its standard input closes;
//   library_helper claim FILE   claims the watch of Taobao item 1001 for a minute, printing
//                               "claimed" or "refused", then waits until its standard input
//                               closes.
#include "library/Library.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QList<Rating> page(qint64 number) {
    QList<Rating> ratings;
    for (int i = 0; i < 20; ++i) {
        Rating r;
        r.id = QStringLiteral("%1-%2").arg(number).arg(i);
        r.grade = Grade::Good;
        r.dateText = QStringLiteral("2026-11-10");
        r.date = QDate(2026, 11, 10);
        // Long enough that a page's transaction writes several database pages.
        r.comment = QString(2000, QChar(u'好'));
        r.nickname = QStringLiteral("buyer%1").arg(i);
        r.page = number;
        ratings.append(r);
    }
    return ratings;
}

int write(const QString& path) {
    Library library(path);
    Library::RunId run = 0;
    QObject::connect(&library, &Library::opened, [&](const Library::Opening& opening) {
        if (!opening.saving)
            QCoreApplication::exit(1);
        run = library.beginRun(
            {Market::Taobao, QStringLiteral("1001"), QStringLiteral("7"), QStringLiteral("killed")},
            QDateTime::currentDateTime());
        library.savePage(run, 1, page(1));
    });
    QObject::connect(&library, &Library::pageSaved, [&](Library::RunId, qint64 number, qint64) {
        std::printf("saved %lld\n", static_cast<long long>(number));
        std::fflush(stdout);
        library.savePage(run, number + 1, page(number + 1));
    });
    QObject::connect(&library, &Library::savingStopped, [] { QCoreApplication::exit(1); });
    library.open();
    return QCoreApplication::exec();
}

int claim(const QString& path) {
    Library library(path);
    QObject::connect(&library, &Library::opened, [&](const Library::Opening& opening) {
        if (!opening.saving)
            QCoreApplication::exit(1);
        library.claimWatch(Market::Taobao, QStringLiteral("1001"), QDateTime::currentDateTime(),
                           std::chrono::minutes(1));
    });
    QObject::connect(
        &library, &Library::watchClaimed,
        [](Library::ClaimId, bool claimed, const std::optional<library::Problem>& problem) {
            if (problem)
                QCoreApplication::exit(1);
            std::printf(claimed ? "claimed\n" : "refused\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    library.open();
    if (QCoreApplication::exec() != 0)
        return 1;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}

int lock(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    QSqlQuery query(db);
    if (!db.open() || !query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"write")
        return write(args[2]);
    if (args.size() == 3 && args[1] == u"lock")
        return lock(args[2]);
    if (args.size() == 3 && args[1] == u"claim")
        return claim(args[2]);
    std::fprintf(stderr, "usage: library_helper write|lock|claim FILE\n");
    return 2;
}
