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
    // The splash opens the main window once it is clicked; nothing else starts the program.
    (new SplashWindow(QCoreApplication::applicationDirPath()))->show();
    return QApplication::exec();
}
