// bench-window-fill LINK RECORDS: the main window, offscreen, runs one collection of LINK and
// exits. Exit status 0 once the list is filled from RECORDS records, 1 when the run ended
// otherwise.
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"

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
    Form1 window;
    window.Timer5->stop();
    window.Command1->setEnabled(true);
    window.Text1->setEnabled(true);
    window.show();
    window.Text1->setText(QString::fromLocal8Bit(argv[1]));
    window.Command1->click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.Command1->isEnabled() && !window.run->isRunning())
            app.exit(window.BuyerNames.count(u"\r\n") == records &&
                             window.resultList->Count() > 0 && boxes.boxes.isEmpty()
                         ? 0
                         : 1);
    });
    poll.start(50);
    return app.exec();
}
