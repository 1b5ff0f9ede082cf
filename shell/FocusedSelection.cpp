#include "shell/FocusedSelection.h"

#include <QAbstractItemView>
#include <QEvent>

namespace {

// The view draws its selection outside the item delegate, so the colours are switched instead;
// a sheet of the view's own wins over the skin's.
const QString kUnfocusedSheet =
    QStringLiteral("QAbstractItemView { selection-background-color: transparent; "
                   "selection-color: palette(text); }");

class FocusWatch : public QObject {
public:
    explicit FocusWatch(QAbstractItemView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
        view->setStyleSheet(view->hasFocus() ? QString() : kUnfocusedSheet);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::FocusIn)
            view_->setStyleSheet(QString());
        else if (watched == view_ && event->type() == QEvent::FocusOut)
            view_->setStyleSheet(kUnfocusedSheet);
        return false;
    }

private:
    QAbstractItemView* view_;
};

} // namespace

void hideSelectionWithoutFocus(QAbstractItemView* view) {
    new FocusWatch(view);
}
