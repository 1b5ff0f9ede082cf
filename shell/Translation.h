// The program in Chinese whatever the user's settings: Qt's own dialogs and menus, and the
// locale of everything it formats.
#pragma once

class QCoreApplication;

// Installs Qt's Chinese translation, built into the program; false when it cannot be loaded.
bool installChineseTranslation(QCoreApplication& app);

// Chinese (China) as the locale of what the program formats and of Qt's own dialogs, which read
// the system's locale. Call before the application object is made, then keepChineseLocale().
void chooseChineseLocale();
// Once the application object exists: Qt keeps the Chinese system locale, and programs started
// later get the user's own settings back.
void keepChineseLocale();
