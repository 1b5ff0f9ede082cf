// vantor-collect: a collection run without a window, for scripts and batch use.
#include "cli/Collector.h"
#include "cli/CommandLine.h"
#include "cli/OutputFiles.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails as on a full disk, and is told as such, instead
    // of the signal ending the collector without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    // The same names as the window's, so that the session it keeps is found.
    QCoreApplication::setOrganizationName(QStringLiteral("Mavro"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    const CommandLine line = readCommandLine(QCoreApplication::arguments());
    if (!line.options) {
        say(stderr, line.error);
        return line.status;
    }
    Collector collector(*line.options);
    QObject::connect(&collector, &Collector::finished, &app, &QCoreApplication::exit);
    collector.start();
    return QCoreApplication::exec();
}
