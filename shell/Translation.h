// The Chinese texts of Qt's own dialogs and menus: standard buttons, context menus.
#pragma once

class QCoreApplication;

// Installs Qt's Chinese translation, built into the program; false when it cannot be loaded.
bool installChineseTranslation(QCoreApplication& app);
