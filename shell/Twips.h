// Window geometry is given in twips, at 15 twips per pixel.
#pragma once

#include <QRect>

constexpr int twips(int value) {
    return (value * 2 + 15) / 30;
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}
