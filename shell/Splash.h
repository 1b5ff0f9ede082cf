// Form2: the splash window that writes the support files and hands over to the main window.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QTimer;

class Form2 : public QWidget {
    Q_OBJECT
public:
    // appDir is where the support files go: the program's own directory.
    explicit Form2(const QString& appDir, QWidget* parent = nullptr);

    // The opacity the last fade step set, 0 to 255.
    int alpha() const { return Alpha; }

    const QString AppDir;
    quint8 FadeInAlpha = 0;
    quint8 FadeOutStep = 0;

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void setAlpha(int alpha);

    QPixmap picture;
    int Alpha = 0;
};

// Clips a window to a rectangle whose corners are ellipses cornerWidth x cornerHeight pixels.
void SetRoundRegion(QWidget* window, int cornerWidth, int cornerHeight);
