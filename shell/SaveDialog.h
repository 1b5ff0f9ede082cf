// Asking the user where to save a file, with a recorder that tests install in place of the
// dialog.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace SaveDialog {

// The path the user picked, starting from `suggestedPath`; empty when the user cancelled.
QString askPath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                const QString& filter);

// While one exists, each question is recorded and answered with the next queued path (empty,
// as a cancel, when none is queued).
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    QStringList suggested; // the suggested paths, in order
    QStringList answers;
};

} // namespace SaveDialog
