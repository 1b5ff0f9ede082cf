#include "library/Library.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/Splash.h"
#include "shell/Translation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    chooseChineseLocale();
    QApplication app(argc, argv);
    keepChineseLocale();
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setOrganizationName(QStringLiteral("Mavro"));
    installChineseTranslation(app);
    // Made after the application and gone before it, with the transfers it still runs.
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    // Gone before the application, once the writes asked for are done; the window opens it.
    Library library(Library::defaultPath());
    // The splash opens the main window once it is clicked; nothing else starts the program.
    (new SplashWindow(QCoreApplication::applicationDirPath(), fetcher, &library))->show();
    return QApplication::exec();
}
