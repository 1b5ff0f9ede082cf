// Class1: the balloon tooltip.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The balloon window itself: a title line over the text, in a rounded frame.
class BalloonTip : public QWidget {
    Q_OBJECT
public:
    explicit BalloonTip(QWidget* parent);
    void setTitle(const QString& title);
    void setText(const QString& text);

    QLabel* title = nullptr;
    QLabel* text = nullptr;
};

// One balloon with one tool over the whole client area of its parent control: when the mouse
// rests there, the balloon shows the title and text given last.
class Class1 : public QObject {
    Q_OBJECT
public:
    explicit Class1(QObject* owner = nullptr);
    ~Class1() override;

    // Replaces the balloon by a new one over the parent, measuring the parent's client area now.
    void Create();
    void ParentControl(QWidget* parent);
    void ToolTipTitle(const QString& title);
    void ToolTipText(const QString& text);

    // The current balloon window; null before the first Create.
    BalloonTip* TipWindow() const { return tipWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(bool on);
    void rest(QPoint parentPos);
    void showTip();
    void hideTip();

    QPointer<QWidget> parent_;
    QPointer<QWidget> watched_;
    QPointer<BalloonTip> tipWindow_;
    QString title_;
    QString text_;
    QRect toolRect_;
    QPoint lastPos_;
    QTimer* wakeUp_ = nullptr;
    QTimer* autoPop_ = nullptr;
};
