// The main window's status bar: a caption, the status line, the support contact and a clock.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

class StatusBar : public QObject {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* window);

    QString statusText() const;
    void setStatusText(const QString& text);
    // A progress bar in the caption's panel: `value` of `maximum` with its percentage, or busy
    // when the maximum is unknown (0).
    void showProgress(qint64 value, qint64 maximum);
    void hideProgress();
    // A panel naming the ways of collecting that are on; gone while none is.
    void showModes(const QStringList& modes);
    // A panel telling how many anonymous buyers' ratings were counted but not listed; it gives
    // its room to the status line while a run reports.
    void showLeftOut(qint64 anonymous);

private:
    void showTime();
    void showLeftOutIfRoom();

    QStatusBar* bar_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* modes_ = nullptr;
    QLabel* leftOut_ = nullptr;
    qint64 leftOutCount_ = 0;
    QProgressBar* progress_ = nullptr;
    QTimer* clockTimer_ = nullptr;
};
