/*
 * Each call goes to the active Recorder when one exists and to the desktop otherwise. The newest
 * Recorder becomes the active one; a destructor clears it only while it is still the active one.
 */
#include "shell/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace Launcher {

namespace {
Recorder* activeRecorder = nullptr;
}

Recorder::Recorder() {
    activeRecorder = this;
}

Recorder::~Recorder() {
    if (activeRecorder == this)
        activeRecorder = nullptr;
}

bool openAddress(const QString& address, Show show) {
    if (activeRecorder) {
        activeRecorder->calls.append({Call::OpenAddress, address, show});
        // The recorder's set answer stands in for the desktop's.
        return activeRecorder->opensAddresses;
    }
    // Desktop handlers choose their own window state.
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void startProgram(const QString& path) {
    if (activeRecorder) {
        activeRecorder->calls.append({Call::StartProgram, path, Show::Normal});
        return;
    }
    QProcess::startDetached(path, {});
}

void endNow() {
    if (activeRecorder) {
        activeRecorder->calls.append({Call::EndNow, QString(), Show::Normal});
        return;
    }
    QCoreApplication::exit(0);
}

} // namespace Launcher
