// bench-window-fill LINK RECORDS: the main window, offscreen, runs one collection of LINK and
// exits. Exit status 0 once the list is filled from RECORDS records, 1 when the run ended
// otherwise.
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tests/MainWindowControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const qsizetype records = QByteArray(argv[2]).toLongLong();
    const MessageBox::Recorder boxes;
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    MainWindow window(fetcher);
    MainWindowControls ui(window);
    ui.collectButton->setEnabled(true);
    ui.linkBox->setEnabled(true);
    window.show();
    ui.linkBox->setText(QString::fromLocal8Bit(argv[1]));
    ui.collectButton->click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (ui.collectButton->isEnabled() && !ui.run->isRunning())
            app.exit(ui.buyerNames().count(u"\r\n") == records && ui.resultList->count() > 0 &&
                             boxes.boxes.isEmpty()
                         ? 0
                         : 1);
    });
    poll.start(50);
    return app.exec();
}
