/*
 * BalloonTip shows a BalloonWindow after the mouse rests over its parent control, and hides it
 * again. It watches the parent, or a scroll area's viewport, through an event filter. Enter and
 * mouse moves go to rest(), which restarts the wake-up timer while the point lies in the tool
 * rectangle. When that timer fires, showTip() places the window by the cursor and starts the
 * auto-pop timer. setParentControl() must come before create(), which builds the window and
 * measures the tool rectangle once. Title and text are kept, so a new window gets them.
 */
#include "shell/Balloon.h"

#include <QAbstractScrollArea>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The usual tooltip delays: shown after the mouse rests, hidden again after a while.
constexpr int kWakeUpMs = 500;
constexpr int kAutoPopMs = 10000;
// Only the text wraps at this width; the title label has no limit.
constexpr int kMaxWidth = 420;

// Plain labels break lines at LF only.
QString shown(const QString& text) {
    QString out = text;
    // CR LF goes first, so a pair becomes one LF: "a\r\nb" gives "a\nb", where replacing CR first
    // would give "a\n\nb".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}
} // namespace

BalloonWindow::BalloonWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("BalloonTip"));
    // Showing the balloon leaves the focus on the result list.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Painted by the skin when there is one, in the tooltip colours otherwise.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("BalloonTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("BalloonText"));
    // Plain text, so a comment holding "<b>" shows as typed and is not read as markup.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setMaximumWidth(kMaxWidth);
    titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(titleLabel);
    layout->addWidget(textLabel);
}

void BalloonWindow::setTitle(const QString& value) {
    titleLabel->setText(shown(value));
    // An empty title hides its label, so no blank line stands above the text.
    titleLabel->setVisible(!value.isEmpty());
    adjustSize();
}

void BalloonWindow::setText(const QString& value) {
    textLabel->setText(shown(value));
    adjustSize();
}

BalloonTip::BalloonTip(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("Class1"));
    wakeUp_ = new QTimer(this);
    wakeUp_->setSingleShot(true);
    wakeUp_->setInterval(kWakeUpMs);
    connect(wakeUp_, &QTimer::timeout, this, &BalloonTip::showTip);
    autoPop_ = new QTimer(this);
    autoPop_->setSingleShot(true);
    autoPop_->setInterval(kAutoPopMs);
    connect(autoPop_, &QTimer::timeout, this, &BalloonTip::hideTip);
}

BalloonTip::~BalloonTip() {
    // The filter is taken off the watched widget before the window goes.
    watch(false);
    delete tipWindow_;
}

void BalloonTip::setParentControl(QWidget* parent) {
    parent_ = parent;
}

void BalloonTip::setTitle(const QString& title) {
    title_ = title;
    if (tipWindow_)
        tipWindow_->setTitle(title_);
}

void BalloonTip::setText(const QString& text) {
    text_ = text;
    if (tipWindow_)
        tipWindow_->setText(text_);
}

void BalloonTip::create() {
    // The old widget is let go first, so a changed parent control no longer feeds this balloon.
    watch(false);
    wakeUp_->stop();
    autoPop_->stop();
    delete tipWindow_;
    if (!parent_)
        return;
    tipWindow_ = new BalloonWindow(parent_);
    // The tool rectangle is in parent coordinates and is fixed here: a later resize of the parent
    // is not seen until the next create().
    toolRect_ = parent_->rect();
    tipWindow_->setText(text_);
    tipWindow_->setTitle(title_);
    watch(true);
}

void BalloonTip::remove() {
    watch(false);
    wakeUp_->stop();
    autoPop_->stop();
    delete tipWindow_;
}

void BalloonTip::watch(bool on) {
    if (!on) {
        if (watched_)
            watched_->removeEventFilter(this);
        watched_ = nullptr;
        return;
    }
    // A scroll area gets its mouse over the viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent_.data()))
        watched_ = area->viewport();
    else
        watched_ = parent_;
    watched_->installEventFilter(this);
    // Without tracking, MouseMove would arrive only while a button is held.
    watched_->setMouseTracking(true);
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object, or any after the parent is gone, pass through untouched.
    if (watched != watched_ || !parent_)
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
        // The viewport's position is mapped into parent coordinates, so it compares with the tool
        // rectangle.
        rest(widget->mapTo(parent_, static_cast<QEnterEvent*>(event)->position().toPoint()));
        break;
    case QEvent::MouseMove:
        rest(widget->mapTo(parent_, static_cast<QMouseEvent*>(event)->position().toPoint()));
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Hide:
        wakeUp_->stop();
        hideTip();
        break;
    default:
        break;
    }
    // The filter never eats an event: the watched widget still gets each one.
    return QObject::eventFilter(watched, event);
}

void BalloonTip::rest(QPoint parentPos) {
    lastPos_ = parentPos;
    if (!toolRect_.contains(parentPos)) {
        wakeUp_->stop();
        hideTip();
        return;
    }
    // A balloon that shows stays put while the mouse moves within the tool.
    if (!tipWindow_ || !tipWindow_->isVisible())
        wakeUp_->start();
}

void BalloonTip::showTip() {
    // The timer can fire after remove() or after the mouse left the tool, so the checks are made
    // again.
    if (!tipWindow_ || !parent_ || !toolRect_.contains(lastPos_))
        return;
    tipWindow_->adjustSize();
    // The offset puts the window below and right of the cursor, in global coordinates.
    tipWindow_->move(parent_->mapToGlobal(lastPos_) + QPoint(12, 16));
    tipWindow_->show();
    autoPop_->start();
}

void BalloonTip::hideTip() {
    // Stopping auto-pop here lets the next showing run its whole 10 s.
    autoPop_->stop();
    if (tipWindow_)
        tipWindow_->hide();
}
