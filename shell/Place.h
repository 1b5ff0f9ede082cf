// Placing a control where the window's design puts it, under its design name.
#pragma once

#include "shell/Twips.h"

#include <QRect>
#include <QString>

#include <algorithm>

// Labels and check boxes need room for a line of Chinese text.
inline constexpr int TextLineHeight = 17;

template <typename W> W* place(W* widget, const char* name, QRect rect) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    return widget;
}

// A rectangle at least one text line high.
inline QRect textLine(QRect rect) {
    rect.setHeight(std::max(rect.height(), TextLineHeight));
    return rect;
}
