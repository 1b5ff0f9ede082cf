// The splash window that writes the support files and hands over to the main window.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class Library;
class QTimer;

namespace fetch {
class Fetcher;
}

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // appDir is where the support files go: the program's own directory. The main window it
    // opens fetches through `fetcher` and saves into `library` (none: not saved).
    SplashWindow(const QString& appDir, fetch::Fetcher& fetcher, Library* library = nullptr,
                 QWidget* parent = nullptr);

    // The opacity the last fade step set, 0 to 255.
    int alpha() const { return alpha_; }
    // How far the fade-out has gone, 0 to 255.
    int fadeOutStep() const { return fadeOutStep_; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void startFadeOut();
    void fadeInStep();
    void fadeOutStepTaken();
    void setAlpha(int alpha);

    const QString appDir_;
    fetch::Fetcher& fetcher_;
    Library* library_ = nullptr;
    quint8 fadeInAlpha_ = 0;
    quint8 fadeOutStep_ = 0;
    QTimer* fadeIn_ = nullptr;
    QTimer* fadeOut_ = nullptr;
    QPixmap picture_;
    int alpha_ = 0;
};

// Clips a window to a rectangle whose corners are ellipses cornerWidth x cornerHeight pixels.
void setRoundRegion(QWidget* window, int cornerWidth, int cornerHeight);
