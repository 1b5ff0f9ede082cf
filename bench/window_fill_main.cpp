// bench-window-fill LINK RECORDS: the main window, offscreen, runs one collection of LINK and
// exits. Exit status 0 once the list is filled from RECORDS records, 1 when the run ended
// otherwise.
// bench-window-fill --library FILE RECORDS: the main window opens the first item of the library
// FILE from its 评价库 dialog and exits once the list holds its RECORDS ratings.
#include "library/Library.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/LibraryDialog.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tests/MainWindowControls.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool stored = argc == 4 && QByteArray(argv[1]) == "--library";
    if (argc != 3 && !stored)
        return 2;
    const qsizetype records = QByteArray(argv[argc - 1]).toLongLong();
    const MessageBox::Recorder boxes;
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    std::unique_ptr<Library> library;
    if (stored)
        library = std::make_unique<Library>(QString::fromLocal8Bit(argv[2]));
    MainWindow window(fetcher, library.get());
    MainWindowControls ui(window);
    window.show();
    QTimer poll;
    if (stored) {
        ui.find<QAction>("ratingLibrary")->trigger();
        bool opened = false;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            auto* dialog = window.findChild<LibraryDialog*>();
            if (!opened && dialog && dialog->findChild<QTableWidget*>()->rowCount() > 0) {
                dialog->findChild<QTableWidget*>()->selectRow(0);
                dialog->findChild<QPushButton*>(QStringLiteral("open"))->click();
                opened = true;
            }
            if (opened && ui.resultList->collection().records() == records)
                app.exit(0);
        });
    } else {
        ui.collectButton->setEnabled(true);
        ui.linkBox->setEnabled(true);
        ui.linkBox->setText(QString::fromLocal8Bit(argv[1]));
        ui.collectButton->click();
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (ui.collectButton->isEnabled() && !ui.run->isRunning())
                app.exit(ui.buyerNames().count(u"\r\n") == records && ui.resultList->count() > 0 &&
                                 boxes.boxes.isEmpty()
                             ? 0
                             : 1);
        });
    }
    poll.start(50);
    return app.exec();
}
