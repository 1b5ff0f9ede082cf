// Form1: paste, exit, the maker's forum, restart and the closing dialog.
#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "net/Hosts.h"
#include "shell/Launcher.h"
#include "shell/MessageBox.h"
#include "shell/ShellTexts.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// The program's own file, named from its directory and its name without extension.
QString programFile() {
    // On Windows the name is rebuilt from the complete base name plus ".exe", so "app.exe" stays
    // "app.exe".
    const QFileInfo self(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    const QString name = self.completeBaseName() + QStringLiteral(".exe");
#else
    // Program files here carry no extension; a dot belongs to the name.
    const QString name = self.fileName();
#endif
    // The path is joined with '/' first and then converted to the platform's separators.
    return QDir::toNativeSeparators(self.absolutePath() + u'/' + name);
}

} // namespace

void Form1::connectShellHandlers() {
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(cq, &QAction::triggered, this, &Form1::cq_Click);
}

void Form1::Command6_Click() {
    Text1->setText(QString());
    // The clipboard's text replaces the box's whole content; an empty clipboard leaves the box
    // empty.
    Text1->setText(QGuiApplication::clipboard()->text());
}

void Form1::Command8_Click() {
    close();
}

void Form1::Command9_Click() {
    Launcher::openAddress(hosts::forumUrl(), Launcher::Show::Minimized);
}

void Form1::cq_Click() {
    if (MessageBox::show(this, texts::MessageTitle, texts::AskRestart,
                         MessageBox::Icon::Information,
                         MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    // Restarts only on Yes. The new copy is started before this one is ended.
    Launcher::startProgram(programFile());
    Launcher::endNow();
}

// Yes and No both cancel any run and clear the collection before allowing the close, and Yes also
// opens the forum. Cancel, or any other answer, returns false and keeps the window open.
bool Form1::Form_QueryUnload() {
    switch (MessageBox::show(this, texts::MessageTitle, texts::AskQuit,
                             MessageBox::Icon::Information, MessageBox::Buttons::YesNoCancel)) {
    case MessageBox::Answer::Yes:
        cancelRun();
        csh();
        Launcher::openAddress(hosts::forumUrl(), Launcher::Show::Minimized);
        return true;
    case MessageBox::Answer::No:
        cancelRun();
        csh();
        return true;
    default:
        return false;
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // Command8's close() also comes through here, so the quit dialog guards every close.
    if (Form_QueryUnload())
        event->accept();
    else
        event->ignore();
}

void Form1::showEvent(QShowEvent* event) {
    // Centred on the screen when first shown; later the user's placement stays.
    if (!shownOnce && !event->spontaneous()) {
        shownOnce = true;
        if (QScreen* screen = this->screen()) {
            // moveCenter keeps the size. For example, a 400×300 window on an available area of
            // 1920×1040 at 0,0 gets its top left at 760,370.
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}
