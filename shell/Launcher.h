// Starting other programs and ending this one. Tests install a recorder in place of the desktop.
#pragma once

#include <QList>
#include <QString>

namespace Launcher {

enum class Show { Normal, Minimized };

// Opens an address with the desktop's default handler; never through a shell. False when no
// handler took it.
bool openAddress(const QString& address, Show show);
// Starts a program file on its own, with no arguments.
void startProgram(const QString& path);
// Ends the program at once: no closing dialog, no unload handler.
void endNow();

struct Call {
    enum Kind { OpenAddress, StartProgram, EndNow } kind;
    QString target;
    Show show = Show::Normal;
};

// While one exists, calls are recorded instead of carried out.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    QList<Call> calls;
    // What openAddress() reports: false as on a desktop without a browser.
    bool opensAddresses = true;
};

} // namespace Launcher
