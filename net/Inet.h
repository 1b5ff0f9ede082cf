// Inet1: the blocking page fetcher of the main window.
#pragma once

#include <QObject>
#include <QString>

class Inet : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 0; // HTTP status of the final response
        QString body;   // decoded text
    };

    using QObject::QObject;

    // GET that holds the caller, and the user's input, until the whole body is read.
    // Throws FetchError when the transfer fails or the time limit runs out.
    Reply get(const QString& address);

    // The body of get(), whatever the status.
    QString OpenURL(const QString& address) { return get(address).body; }
};
