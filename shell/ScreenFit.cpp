/*
 * Computes window sizes and positions that keep the frame, measured or estimated, inside a
 * screen's available area, and lays out children when the window gets less than its design size.
 * fittedSize and fittedPlace work on content rectangles plus frame margins; centredPlace centres
 * the frame and then defers to fittedPlace. ShrinkPlan records each child's geometry when it is
 * registered, so it must be filled while the window still has its design layout, and apply()
 * always starts from those recorded rectangles.
 */
#include "shell/ScreenFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace screenfit {

QSize fittedSize(QSize wanted, QMargins frame, QRect available) {
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    // Each side is the room left after the frame, capped by the wanted size and never below 1;
    // e.g. 800 available, a frame of 4 and 4, and 1000 wanted gives 792.
    return {std::clamp(width, 1, std::max(wanted.width(), 1)),
            std::clamp(height, 1, std::max(wanted.height(), 1))};
}

QRect fittedPlace(QRect content, QMargins frame, QRect available) {
    const QRect outer = content.marginsAdded(frame);
    QPoint shift;
    if (outer.right() > available.right())
        shift.rx() = available.right() - outer.right();
    if (outer.bottom() > available.bottom())
        shift.ry() = available.bottom() - outer.bottom();
    // The left edge and the title bar win over the right and the bottom.
    const QRect moved = outer.translated(shift);
    if (moved.left() < available.left())
        shift.rx() += available.left() - moved.left();
    if (moved.top() < available.top())
        shift.ry() += available.top() - moved.top();
    return content.translated(shift);
}

QRect centredPlace(QSize size, QMargins frame, QRect available) {
    QRect outer = QRect(QPoint(), size).marginsAdded(frame);
    outer.moveCenter(available.center());
    return fittedPlace(outer.marginsRemoved(frame), frame, available);
}

QMargins frameMargins(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // A window not shown yet, or one whose frame still equals its geometry, has not been framed,
    // so the margins are estimated instead.
    if (window->isVisible() && outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    // Before the window system framed it: a title bar and thin edges, as most desktops draw.
    const QStyle* style = window->style();
    const int edge = std::max(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 4);
    const int title = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight), 24);
    return {edge, title + edge, edge, edge};
}

QRect availableArea(const QWidget* window) {
    // A window not shown yet stands on the primary screen; its parent is where the user is.
    const QWidget* anchor = window->parentWidget() ? window->parentWidget() : window;
    const QScreen* screen = anchor->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void ShrinkPlan::shrinks(QWidget* child) {
    children_.append({child, child->geometry(), false});
}

void ShrinkPlan::movesUp(QWidget* child) {
    children_.append({child, child->geometry(), true});
}

void ShrinkPlan::apply(QSize size) const {
    // Only a shortfall is lost; a size larger than the design gives zero, so children never grow
    // past their recorded rectangles. E.g. design 600x400 and size 580x420 lose 20x0.
    const QSize lost = (design_ - size).expandedTo(QSize(0, 0));
    for (const Child& child : children_) {
        QRect placed = child.design;
        placed.setWidth(placed.width() - lost.width());
        if (child.moves)
            placed.translate(0, -lost.height());
        else
            placed.setHeight(placed.height() - lost.height());
        child.widget->setGeometry(placed);
    }
}

} // namespace screenfit
