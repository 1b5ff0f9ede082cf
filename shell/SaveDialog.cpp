/*
 * Routes each save-path question to the system dialog or, while a Recorder lives, to the newest
 * one, which logs the suggested path and hands back its next queued answer.
 */
#include "shell/SaveDialog.h"

#include <QFileDialog>

namespace SaveDialog {

namespace {
Recorder* activeRecorder = nullptr;
}

Recorder::Recorder() {
    activeRecorder = this;
}

Recorder::~Recorder() {
    // Only the recorder installed last clears the slot, so an older one destroyed later leaves the
    // newer in place.
    if (activeRecorder == this)
        activeRecorder = nullptr;
}

QString askPath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                const QString& filter) {
    if (activeRecorder) {
        activeRecorder->suggested << suggestedPath;
        return activeRecorder->answers.isEmpty() ? QString() : activeRecorder->answers.takeFirst();
    }
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

} // namespace SaveDialog
