// The "登录信息" dialog: the shopper gives the session of a logged-in browser, sees whether one
// is kept, where and since when, and can clear it. It never shows the session itself.
#pragma once

#include "app/SessionStore.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

class SessionDialog : public QDialog {
    Q_OBJECT
public:
    SessionDialog(SessionStore* store, QWidget* parent = nullptr);

private:
    void showState();
    void saveGiven();
    void pickCookiesFile();

    SessionStore* store_ = nullptr;
    QLabel* state_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
};
