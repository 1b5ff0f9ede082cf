#include "shell/Splash.h"

#include "shell/StartUp.h"
#include "shell/SupportFiles.h"
#include "shell/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

SplashWindow::SplashWindow(const QString& appDir, fetch::Fetcher& fetcher, Library* library,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), appDir_(appDir), fetcher_(fetcher),
      library_(library) {
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);

    fadeIn_ = new QTimer(this);
    fadeIn_->setObjectName(QStringLiteral("Timer1"));
    fadeIn_->setInterval(50);
    connect(fadeIn_, &QTimer::timeout, this, &SplashWindow::fadeInStep);
    fadeOut_ = new QTimer(this);
    fadeOut_->setObjectName(QStringLiteral("Timer2"));
    fadeOut_->setInterval(50);
    connect(fadeOut_, &QTimer::timeout, this, &SplashWindow::fadeOutStepTaken);

    setFixedSize(twips(8985), twips(5895));
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Invisible until the first fade-in step.
    setAlpha(0);
    writeSupportFiles(appDir_);
    picture_.load(QStringLiteral(":/splash/splash.jpg"));

    // Nothing else says how to go on: the splash waits for a click or a key.
    auto* hint = new QLabel(QStringLiteral("点击任意处进入"), this);
    hint->setObjectName(QStringLiteral("enterHint"));
    hint->setAlignment(Qt::AlignCenter);
    // Light on the dark foot below the picture's rule, whatever skin the program has put on
    // labels.
    hint->setStyleSheet(QStringLiteral("color: #c9d6ea; background: transparent;"));
    const int hintHeight = hint->sizeHint().height();
    hint->setGeometry(0, height() - twips(600) - hintHeight, width(), hintHeight);
    fadeIn_->start();
}

bool SplashWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        setRoundRegion(this, 50, 50);
    return QWidget::event(e);
}

void SplashWindow::keyPressEvent(QKeyEvent* e) {
    // The keys that close a dialog close the splash too, as a click does.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        startFadeOut();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void SplashWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        startFadeOut();
    QWidget::mouseReleaseEvent(e);
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, picture_);
}

void SplashWindow::startFadeOut() {
    fadeIn_->stop();
    // Enabling a running timer leaves it as it is: a second click changes nothing.
    if (!fadeOut_->isActive())
        fadeOut_->start();
}

void SplashWindow::fadeInStep() {
    setAlpha(fadeInAlpha_);
    if (fadeInAlpha_ <= 240) {
        fadeInAlpha_ += 15;
    } else {
        fadeIn_->stop();
        fadeInAlpha_ = 0;
    }
}

void SplashWindow::fadeOutStepTaken() {
    setAlpha(255 - fadeOutStep_);
    if (fadeOutStep_ <= 240) {
        fadeOutStep_ += 15;
        return;
    }
    openMainWindow(appDir_, fetcher_, library_);
    // Unloading takes the timers with the window; none may tick before the deletion.
    fadeOut_->stop();
    close();
}

void SplashWindow::setAlpha(int alpha) {
    alpha_ = alpha;
    setWindowOpacity(alpha / 255.0);
}

void setRoundRegion(QWidget* window, int cornerWidth, int cornerHeight) {
    const QSize size = window->frameGeometry().size();
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), cornerWidth / 2.0,
                        cornerHeight / 2.0);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
