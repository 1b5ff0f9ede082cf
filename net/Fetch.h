// One HTTP GET read into a whole text: the transfer behind GetBody and Inet1.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

namespace fetch {

struct Reply {
    int status = 0; // HTTP status of the final response
    QString body;   // decoded text
};

enum class Wait {
    EventsFlow,       // every event keeps being handled while the reply is on its way
    UserInputBlocked, // timers and sockets run, the user's input waits
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A larger body is refused as a failed fetch before it is all in memory.
inline constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

// GET of an http or https address, redirects followed but never from https to http. An HTTP
// error status still gives its body. Throws FetchError when the transfer fails, the body is
// too large or the time limit runs out.
Reply get(const QString& address, const Headers& headers, Wait wait);

// Time limit of one get(); 60 s unless changed (tests shorten it).
std::chrono::milliseconds timeLimit();
void setTimeLimit(std::chrono::milliseconds limit);

// Text of a body: the charset of the Content-Type header, else the page's own meta charset,
// else UTF-8 when the bytes are valid UTF-8, else GB18030.
QString decodeBody(const QByteArray& body, const QByteArray& contentType);

} // namespace fetch
