// vantor-sample-market: runs the sample marketplace and prints its port.
#include "tools/SampleMarket.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Parses --port, which defaults to 0, and exits with 2 on text that is no number or a value above
// 65535. If listening fails it exits with 1. Otherwise it prints only the bound port on stdout,
// flushed so that a process reading the pipe gets it before the event loop starts serving.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves sample Taobao and Tmall item pages and rating pages on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0 picks a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    SampleMarket market;
    const quint16 bound = market.start(quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%u\n", unsigned(bound));
    std::fflush(stdout);
    return app.exec();
}
