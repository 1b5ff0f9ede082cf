#include "shell/Splash.h"

#include "shell/MainWindow.h"
#include "shell/SupportFiles.h"
#include "shell/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

Form2::Form2(const QString& appDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), AppDir(appDir) {
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &Form2::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(50);
    connect(Timer2, &QTimer::timeout, this, &Form2::Timer2_Timer);

    Form_Load();
}

void Form2::Form_Load() {
    setFixedSize(twips(8985), twips(5895));
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Invisible until the first fade-in step.
    setAlpha(0);
    writeSupportFiles(AppDir);
    picture.load(QStringLiteral(":/splash/splash.jpg"));
    Timer1->start();
}

bool Form2::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void Form2::Form_Activate() {
    SetRoundRegion(this, 50, 50);
}

void Form2::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Form_Click();
    QWidget::mouseReleaseEvent(e);
}

void Form2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, picture);
}

void Form2::Form_Click() {
    Timer1->stop();
    // Enabling a running timer leaves it as it is: a second click changes nothing.
    if (!Timer2->isActive())
        Timer2->start();
}

void Form2::Timer1_Timer() {
    setAlpha(FadeInAlpha);
    if (FadeInAlpha <= 240) {
        FadeInAlpha += 15;
    } else {
        Timer1->stop();
        FadeInAlpha = 0;
    }
}

void Form2::Timer2_Timer() {
    setAlpha(255 - FadeOutStep);
    if (FadeOutStep <= 240) {
        FadeOutStep += 15;
        return;
    }
    auto* main = new Form1;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    // Unloading takes the timers with the window; none may tick before the deletion.
    Timer2->stop();
    close();
}

void Form2::setAlpha(int alpha) {
    Alpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void SetRoundRegion(QWidget* window, int cornerWidth, int cornerHeight) {
    const QSize size = window->frameGeometry().size();
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), cornerWidth / 2.0,
                        cornerHeight / 2.0);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
