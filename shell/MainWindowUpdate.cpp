// Form1: the update check that unlocks the link box and the collect button after start.
#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "net/Inet.h"
#include "shell/Launcher.h"
#include "shell/MessageBox.h"
#include "shell/UpdateCheck.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <optional>

void Form1::connectUpdateCheck() {
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(1000);
    connect(Timer5, &QTimer::timeout, this, &Form1::Timer5_Timer);
}

void Form1::Timer5_Timer() {
    // Timers keep ticking while the request runs: stopped first, the check starts only once.
    Timer5->stop();
    std::optional<Inet::Reply> reply;
    try {
        reply = Inet1->get(update::address());
    } catch (const std::exception&) {
        // A failed request leaves no reply.
    }

    switch (update::judge(reply)) {
    case update::Outcome::Failed:
        MessageBox::show(this, update::FailedTitle, update::FailedText, MessageBox::Icon::Warning);
        setStatusText(update::LoadedStatus);
        Command1->setEnabled(true);
        Text1->setEnabled(true);
        break;
    case update::Outcome::Current:
        setStatusText(update::LoadedStatus);
        Command1->setEnabled(true);
        Text1->setEnabled(true);
        break;
    case update::Outcome::Newer:
        setStatusText(update::LoadedStatus);
        MessageBox::show(this, texts::MessageTitle, update::newerText(reply->body),
                         MessageBox::Icon::Information);
        Launcher::openAddress(update::downloadPage(), Launcher::Show::Minimized);
        Launcher::endNow();
        break;
    }
}
