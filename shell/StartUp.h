// Opening the main window when the splash hands over.
#pragma once

#include <QString>

class Library;
class MainWindow;

namespace fetch {
class Fetcher;
}

// Opens the main window with the skin from `appDir`, starts the start-up sound, and runs the
// update check one second later. The window fetches through `fetcher`, saves its runs into
// `library` (none: not saved) and deletes itself when closed.
MainWindow* openMainWindow(const QString& appDir, fetch::Fetcher& fetcher,
                           Library* library = nullptr);
