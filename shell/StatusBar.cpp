#include "shell/StatusBar.h"

#include "collect/Messages.h"
#include "shell/Place.h"

#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

StatusBar::StatusBar(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("StatusBar"));
    bar_ = place(new QStatusBar(window), "S1", twipsRect(0, 8895, 11655, 495));
    bar_->setSizeGripEnabled(false);
    auto panel = [this](const char* name, const QString& text, int widthTwips, int stretch) {
        auto* label = new QLabel(text, bar_);
        label->setObjectName(QString::fromLatin1(name));
        if (stretch == 0)
            label->setFixedWidth(twips(widthTwips));
        bar_->addPermanentWidget(label, stretch);
        return label;
    };
    panel("S1Panel1", QStringLiteral("提示："), 2540, 0);
    // The status line takes the room the fixed panels leave.
    statusLine_ = panel("S1Panel2", texts::StatusChecking, 12806, 1);
    panel("S1Panel3", QStringLiteral("QQ:") + texts::SupportContact, 2540, 0);
    clock_ = panel("S1Panel4", QString(), 2540, 0);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("S1Clock"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &StatusBar::showTime);
    clockTimer_->start();
    showTime();
}

QString StatusBar::statusText() const {
    return statusLine_->text();
}

void StatusBar::setStatusText(const QString& text) {
    statusLine_->setText(text);
}

void StatusBar::showTime() {
    clock_->setText(QTime::currentTime().toString(QStringLiteral("H:mm")));
}
