// The balloon tooltip over the result list.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The balloon window itself: a title line over the text, in a rounded frame.
class BalloonWindow : public QWidget {
    Q_OBJECT
public:
    explicit BalloonWindow(QWidget* parent);
    void setTitle(const QString& title);
    void setText(const QString& text);

    QLabel* titleLabel = nullptr;
    QLabel* textLabel = nullptr;
};

// One balloon with one tool over the whole client area of its parent control: when the mouse
// rests there, the balloon shows the title and text given last.
class BalloonTip : public QObject {
    Q_OBJECT
public:
    explicit BalloonTip(QObject* owner = nullptr);
    ~BalloonTip() override;

    // Replaces the balloon by a new one over the parent, measuring the parent's client area now.
    void create();
    // Takes the balloon away: nothing shows until the next create().
    void remove();
    void setParentControl(QWidget* parent);
    void setTitle(const QString& title);
    void setText(const QString& text);

    // The current balloon window; null before the first create().
    BalloonWindow* window() const { return tipWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(bool on);
    void rest(QPoint parentPos);
    void showTip();
    void hideTip();

    QPointer<QWidget> parent_;
    QPointer<QWidget> watched_;
    QPointer<BalloonWindow> tipWindow_;
    QString title_;
    QString text_;
    QRect toolRect_;
    QPoint lastPos_;
    QTimer* wakeUp_ = nullptr;
    QTimer* autoPop_ = nullptr;
};
