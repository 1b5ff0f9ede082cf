// Drives a modal window in a test: waits until it shows, inspects it, then closes it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Call before the code that opens the window; `inspect` runs once the window is up.
inline void whenModalShows(std::function<void(QWidget*)> inspect) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        inspect(modal);
        modal->close();
        *poll = nullptr;
    };
    QTimer::singleShot(0, *poll);
}
