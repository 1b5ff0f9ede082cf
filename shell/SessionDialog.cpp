/*
 * Builds the login-session dialog, takes session text pasted into the box or read from a chosen
 * cookies file, and passes what session::fromText recognises to the SessionStore. The store's
 * saved and cleared signals redraw the state label, so it follows changes made through the
 * dialog's own buttons, and the clear button calls the store directly. The label shows only
 * metadata: the domains, the time saved and where it is kept, plus any notice the store reports.
 */
#include "shell/SessionDialog.h"

#include "collect/Messages.h"
#include "net/SessionFile.h"
#include "shell/MessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SessionDialog::SessionDialog(SessionStore* store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), store_(store) {
    setObjectName(QStringLiteral("SessionDialog"));
    setWindowTitle(QStringLiteral("登录信息"));
    auto* layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("sessionState"));
    state_->setTextFormat(Qt::PlainText);
    state_->setWordWrap(true);
    layout->addWidget(state_);
    input_ = new QPlainTextEdit(this);
    input_->setObjectName(QStringLiteral("sessionInput"));
    input_->setPlaceholderText(
        QStringLiteral("粘贴已登录浏览器的Cookie请求头(开发者工具中请求的\"Cookie:\"一行)"));
    layout->addWidget(input_);
    auto* buttons = new QHBoxLayout;
    // Auto-default is off so that none of these buttons becomes the dialog's default and is
    // pressed by Enter.
    auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* file = button(QStringLiteral("选择cookies.txt文件…"), "sessionFile");
    QPushButton* save = button(QStringLiteral("保存登录信息"), "sessionSave");
    QPushButton* clear = button(QStringLiteral("清除登录信息"), "sessionClear");
    layout->addLayout(buttons);
    connect(file, &QPushButton::clicked, this, &SessionDialog::pickCookiesFile);
    connect(save, &QPushButton::clicked, this, &SessionDialog::saveGiven);
    connect(clear, &QPushButton::clicked, store_, &SessionStore::clear);
    connect(store_, &SessionStore::saved, this, &SessionDialog::showState);
    connect(store_, &SessionStore::cleared, this, &SessionDialog::showState);
    // Shown once at construction; after that only the store's signals refresh it.
    showState();
}

void SessionDialog::showState() {
    const SessionStore::Info info = SessionStore::info();
    QString text = QStringLiteral("未保存登录信息。");
    // With Place::None the text stays the plain not-saved line; otherwise the place is either the
    // credential store or the fallback file.
    if (info.place != SessionStore::Place::None) {
        const QString place = info.place == SessionStore::Place::CredentialStore
                                  ? QStringLiteral("系统凭据存储")
                                  : QStringLiteral("仅本用户可读的文件(系统凭据存储不可用)");
        text = QStringLiteral("已保存登录信息:%1\n保存时间:%2\n保存位置:%3")
                   .arg(info.domains.join(QStringLiteral(", ")),
                        info.since.toString(QStringLiteral("yyyy-MM-dd HH:mm")), place);
    }
    // What loading the kept session found wrong with its file.
    const QString notice = store_->notice().text;
    state_->setText(notice.isEmpty() ? text : text + u'\n' + notice);
}

void SessionDialog::saveGiven() {
    const std::optional<session::Session> given = session::fromText(input_->toPlainText());
    // The text holds the secret: it leaves the box either way.
    input_->clear();
    // Unrecognised text never reaches the store; since the box is already emptied, the user must
    // paste again.
    if (!given) {
        MessageBox::show(this, texts::MessageTitle, QStringLiteral("未能识别登录信息!"),
                         MessageBox::Icon::Warning);
        return;
    }
    store_->save(*given);
}

void SessionDialog::pickCookiesFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择cookies.txt文件"), QString(),
                                     QStringLiteral("cookies.txt (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    const session::FileReading reading = session::readFile(path);
    if (reading.tooLarge) {
        MessageBox::show(this, texts::MessageTitle,
                         session::TooLargeText + QDir::toNativeSeparators(path),
                         MessageBox::Icon::Warning);
        return;
    }
    // A file that could not be read otherwise ends here silently, without a message.
    if (!reading.text)
        return;
    input_->setPlainText(*reading.text);
    // The file's text goes through the same path as pasted text, so it is recognised, cleared from
    // the box and saved the same way.
    saveGiven();
}
