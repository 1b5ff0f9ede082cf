/*
 * Creates the main window, applies the skin and starts the sound from support files resolved by
 * readableSupportFile, then schedules the update check and shows the window.
 */
#include "shell/StartUp.h"

#include "shell/MainWindow.h"
#include "shell/MediaPlayer.h"
#include "shell/Skin.h"
#include "shell/SupportFallback.h"

#include <QDir>
#include <QTimer>

MainWindow* openMainWindow(const QString& appDir, fetch::Fetcher& fetcher, Library* library) {
    const QString dir = QDir::toNativeSeparators(appDir);
    auto* window = new MainWindow(fetcher, library);
    window->setAttribute(Qt::WA_DeleteOnClose);
    applySkin(readableSupportFile(dir + QDir::separator() + QStringLiteral("skinh.she"),
                                  QStringLiteral("skinh.she")));
    auto* sound = new MediaPlayer(window);
    sound->play(readableSupportFile(dir + QDir::separator() + QStringLiteral("mavro.mp3"),
                                    QStringLiteral("mavro.mp3")));

    // The timer is a child of the window, so it goes when the window deletes itself on close;
    // being single-shot, it checks only once.
    auto* updateTimer = new QTimer(window);
    updateTimer->setObjectName(QStringLiteral("Timer5"));
    updateTimer->setInterval(1000);
    updateTimer->setSingleShot(true);
    QObject::connect(updateTimer, &QTimer::timeout, window, &MainWindow::checkForUpdate);
    updateTimer->start();
    window->show();
    return window;
}
