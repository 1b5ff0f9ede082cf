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
    // The splash opens the main window once it is clicked; nothing else starts the program.
    (new SplashWindow(QCoreApplication::applicationDirPath(), fetcher))->show();
    return QApplication::exec();
}
