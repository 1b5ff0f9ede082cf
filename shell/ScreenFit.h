// Fitting a window on the screen it opens on, title bar and edges included.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace screenfit {

// The content size of a window, at most `wanted`, whose frame (`frame` around the content) fits
// within `available`.
QSize fittedSize(QSize wanted, QMargins frame, QRect available);
// The content rectangle `content` moved so that its frame lies within `available` where it can;
// the title bar stays on the screen when the frame is larger.
QRect fittedPlace(QRect content, QMargins frame, QRect available);
// A content of `size` whose frame is centred on `available`, moved within it as fittedPlace().
QRect centredPlace(QSize size, QMargins frame, QRect available);
// What the window system's frame adds around `window`: measured once shown, estimated before.
QMargins frameMargins(const QWidget* window);
// The available area of the screen `window` opens on (its parent's, for a window that has one),
// or an empty rectangle without a screen.
QRect availableArea(const QWidget* window);

// How the children of a window laid out for one size give up the room the window lacks: some
// shrink, some move up by the height lost, the rest keep their place.
class ShrinkPlan {
public:
    explicit ShrinkPlan(QSize design) : design_(design) {}

    // Loses the width and the height the window lacks.
    void shrinks(QWidget* child);
    // Moves up by the height the window lacks and loses the width.
    void movesUp(QWidget* child);
    // Lays the children out for a window of `size`, at most the design size.
    void apply(QSize size) const;

private:
    struct Child {
        QWidget* widget;
        QRect design;
        bool moves;
    };
    QSize design_;
    QList<Child> children_;
};

} // namespace screenfit
