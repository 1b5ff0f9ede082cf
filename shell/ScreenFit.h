// Fitting a window on the screen it opens on, title bar and edges included.
#pragma once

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
// What the window system's frame adds around `window`: measured once shown, estimated before.
QMargins frameMargins(const QWidget* window);
// The available area of the screen `window` opens on, or an empty rectangle without a screen.
QRect availableArea(const QWidget* window);

} // namespace screenfit
