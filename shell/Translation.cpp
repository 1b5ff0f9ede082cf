#include "shell/Translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace {

const char* const kLocaleVariable = "LC_ALL";
// The user's own value, held between the two calls; none when it was not set.
std::optional<QByteArray> userLocale;

} // namespace

bool installChineseTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/translations/qtbase_zh_CN.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void chooseChineseLocale() {
    if (qEnvironmentVariableIsSet(kLocaleVariable))
        userLocale = qgetenv(kLocaleVariable);
    // Qt's file dialogs format sizes and dates in the system's locale, which Qt reads from
    // here on Unix, on the first use of any locale.
    qputenv(kLocaleVariable, "zh_CN.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void keepChineseLocale() {
    // Qt reads the system's locale once, on first use.
    QLocale::system();
    if (userLocale)
        qputenv(kLocaleVariable, *userLocale);
    else
        qunsetenv(kLocaleVariable);
}
