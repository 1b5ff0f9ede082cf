/*
 * Builds the status bar's fixed-width panels in twips and keeps two of them reacting to state: the
 * progress bar inside the caption panel and the left-out counter. The left-out panel shows only
 * when a count above zero has been reported and no progress is visible, so showProgress,
 * hideProgress and showLeftOut each re-run that check after changing their part. A one-second
 * timer refreshes the clock.
 */
#include "shell/StatusBar.h"

#include "collect/Messages.h"
#include "shell/Place.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

constexpr int kProgressWidth = 100;
constexpr int kProgressHeight = 16;

} // namespace

StatusBar::StatusBar(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("StatusBar"));
    bar_ = place(new QStatusBar(window), "S1", twipsRect(0, 8895, 11655, 495));
    bar_->setSizeGripEnabled(false);
    // Panels with stretch 0 get a fixed width; a stretching panel would take its width from the
    // bar's layout instead.
    auto panel = [this](const char* name, const QString& text, int widthTwips, int stretch) {
        auto* label = new QLabel(text, bar_);
        label->setObjectName(QString::fromLatin1(name));
        if (stretch == 0)
            label->setFixedWidth(twips(widthTwips));
        bar_->addPermanentWidget(label, stretch);
        return label;
    };
    // A run's progress fills the room the caption leaves, with its percentage once the item's
    // last page is known, so that the status line keeps its width.
    QLabel* caption = panel("S1Panel1", QStringLiteral("提示："), 2540, 0);
    // The layout sits inside the caption label itself, and its stretch pushes the progress bar to
    // the label's right end, past the caption text.
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(0, 0, 6, 0);
    captionLayout->addStretch(1);
    progress_ = new QProgressBar(caption);
    progress_->setObjectName(QStringLiteral("S1Progress"));
    progress_->setFixedSize(kProgressWidth, kProgressHeight);
    progress_->setFormat(QStringLiteral("%p%"));
    progress_->hide();
    captionLayout->addWidget(progress_);
    // The status line takes the room the fixed panels leave.
    auto* statusPanel = new QWidget(bar_);
    auto* layout = new QHBoxLayout(statusPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    statusLine_ = new QLabel(texts::StatusChecking, statusPanel);
    statusLine_->setObjectName(QStringLiteral("S1Panel2"));
    layout->addWidget(statusLine_, 1);
    bar_->addPermanentWidget(statusPanel, 1);
    leftOut_ = new QLabel(bar_);
    leftOut_->setObjectName(QStringLiteral("S1LeftOut"));
    leftOut_->hide();
    bar_->addPermanentWidget(leftOut_, 0);
    modes_ = new QLabel(bar_);
    modes_->setObjectName(QStringLiteral("S1Modes"));
    modes_->hide();
    bar_->addPermanentWidget(modes_, 0);
    panel("S1Panel3", QStringLiteral("QQ:") + texts::SupportContact, 2540, 0);
    clock_ = panel("S1Panel4", QString(), 2540, 0);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("S1Clock"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &StatusBar::showTime);
    clockTimer_->start();
    // Called once here so that the clock shows a time before the first tick.
    showTime();
}

QString StatusBar::statusText() const {
    return statusLine_->text();
}

void StatusBar::setStatusText(const QString& text) {
    statusLine_->setText(text);
}

void StatusBar::showProgress(qint64 value, qint64 maximum) {
    progress_->setTextVisible(maximum > 0);
    // A maximum of zero or below gives a range of 0 to 0, which QProgressBar draws as busy, and
    // the percentage text is hidden.
    if (maximum <= 0) {
        progress_->setRange(0, 0);
    } else {
        // The range is capped at INT_MAX for the int-based bar, and the value is clamped into 0 to
        // maximum; e.g. a value of 120 of 100 shows 100%.
        progress_->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
        progress_->setValue(int(std::clamp<qint64>(value, 0, maximum)));
    }
    progress_->show();
    showLeftOutIfRoom();
}

void StatusBar::hideProgress() {
    progress_->hide();
    showLeftOutIfRoom();
}

void StatusBar::showLeftOutIfRoom() {
    // The status line needs the room while a run reports.
    leftOut_->setVisible(leftOutCount_ > 0 && progress_->isHidden());
}

void StatusBar::showModes(const QStringList& modes) {
    // An empty list also hides the panel rather than leaving an empty label.
    modes_->setText(modes.join(QStringLiteral(" | ")));
    modes_->setVisible(!modes.isEmpty());
}

void StatusBar::showLeftOut(qint64 anonymous) {
    // The count is kept so that a later hideProgress can show the panel again without another
    // report.
    leftOutCount_ = anonymous;
    leftOut_->setText(QStringLiteral("已忽略匿名用户%1条").arg(anonymous));
    showLeftOutIfRoom();
}

void StatusBar::showTime() {
    clock_->setText(QTime::currentTime().toString(QStringLiteral("H:mm")));
}
