// Form1: the update check that unlocks the link box and the collect button after start.
#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "shell/Launcher.h"
#include "shell/MessageBox.h"
#include "shell/UpdateCheck.h"

#include <QTimer>

void Form1::connectUpdateCheck() {
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    // The timer fires after 1000 ms, and its handler stops it.
    Timer5->setInterval(1000);
    connect(Timer5, &QTimer::timeout, this, &Form1::Timer5_Timer);
    updateChecker = new UpdateChecker(this);
    updateChecker->setObjectName(QStringLiteral("UpdateChecker"));
    connect(updateChecker, &UpdateChecker::finished, this,
            [this](update::Outcome outcome, const QString& reply) {
                // Failed and Current both unlock the input with the loaded status, and Failed
                // warns first. Newer never unlocks: it shows the reply's text, opens the download
                // page and ends the program.
                switch (outcome) {
                case update::Outcome::Failed:
                    MessageBox::show(this, update::FailedTitle, update::FailedText,
                                     MessageBox::Icon::Warning);
                    setStatusText(update::LoadedStatus);
                    setInputEnabled(true);
                    break;
                case update::Outcome::Current:
                    setStatusText(update::LoadedStatus);
                    setInputEnabled(true);
                    break;
                case update::Outcome::Newer:
                    setStatusText(update::LoadedStatus);
                    MessageBox::show(this, texts::MessageTitle, update::newerText(reply),
                                     MessageBox::Icon::Information);
                    Launcher::openAddress(update::downloadPage(), Launcher::Show::Minimized);
                    Launcher::endNow();
                    break;
                }
            });
}

void Form1::Timer5_Timer() {
    // The timer is stopped first, so the check starts once per timer start instead of every
    // second.
    Timer5->stop();
    updateChecker->start();
}
