#include "shell/StatusBar.h"

#include "collect/Messages.h"
#include "shell/Place.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <climits>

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
    progress_ = new QProgressBar(bar_);
    progress_->setObjectName(QStringLiteral("S1Progress"));
    progress_->setFixedWidth(twips(1800));
    progress_->setTextVisible(false);
    bar_->addPermanentWidget(progress_);
    progress_->hide();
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

void StatusBar::showProgress(qint64 value, qint64 maximum) {
    if (maximum <= 0) {
        progress_->setRange(0, 0);
    } else {
        progress_->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
        progress_->setValue(int(std::clamp<qint64>(value, 0, maximum)));
    }
    progress_->show();
}

void StatusBar::hideProgress() {
    progress_->hide();
}

void StatusBar::showTime() {
    clock_->setText(QTime::currentTime().toString(QStringLiteral("H:mm")));
}
