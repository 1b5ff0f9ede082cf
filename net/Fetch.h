// One HTTP GET read into a whole text, as a job: a request goes in, a reply object comes back
// and says once, through finished(), how the transfer ended.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkReply;
class QTimer;

namespace fetch {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A larger body is refused as a failed fetch before it is all in memory.
inline constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

struct Request {
    QString address;
    Headers headers;
    // The shopper's session: sent only where session::mayCarry() allows, also after redirects.
    QByteArray cookie = {};
};

// Why a transfer gave no page.
enum class Failure {
    None,
    NotWebAddress,   // not an http or https address
    TimeLimit,       // no complete answer within the time limit
    Closed,          // the server closed the connection before the answer was complete
    TooLarge,        // the body is larger than MaxBodyBytes
    Tls,             // the secure connection could not be set up
    RefusedRedirect, // a redirect from https to http, or too many redirects
    CutOff,          // the transfer was ended from our side before it finished
    LoginRequired,   // a redirect to the marketplace's login page, not followed
    Network,         // any other transfer failure
};

struct Result {
    Failure failure = Failure::None;
    QString reason; // what went wrong, for logs and the collector; empty for a page
    int status = 0; // HTTP status of the final response; an error status still gives a page
    QString body;   // the decoded text

    bool isPage() const { return failure == Failure::None; }
};

class Reply;

// Starts a GET of an http or https address, redirects followed but never from https to http.
// The reply's finished() arrives after this returns, also for an address that is refused.
Reply* get(const Request& request, QObject* parent = nullptr);

// Ends every transfer still running: each reports Failure::CutOff. The application calls it
// on its way out.
void abortAll();

// A running GET. It emits finished() exactly once, unless cancelled, and then deletes itself.
class Reply : public QObject {
    Q_OBJECT
public:
    ~Reply() override;

    // Ends the transfer; no signal of this reply arrives afterwards.
    void cancel();

Q_SIGNALS:
    void finished(const fetch::Result& result);

private:
    friend Reply* get(const Request& request, QObject* parent);
    friend void abortAll();
    Reply(const Request& request, QObject* parent);
    void checkLength();
    void takeBytes();
    void transferEnded();
    void send(QNetworkRequest request, const QUrl& url);
    // Follows a redirect of a request with the session; false when the reply is no redirect.
    bool followRedirect();
    void fail(Failure failure, const QString& reason);
    void finish(Result result);
    void release();

    QPointer<QNetworkReply> reply_;
    QTimer* timer_ = nullptr;
    QByteArray body_;
    Failure failure_ = Failure::None;
    QString reason_;
    QString address_;
    bool hasCookie_ = false;
    QByteArray cookie_;
    QNetworkRequest request_;
    QUrl currentUrl_; // the address the transfer is at, after the redirects so far
    int redirects_ = 0;
    qint64 startedMs_ = 0;
    bool done_ = false;
};

// Time limit of one transfer; 60 s unless changed (tests shorten it).
std::chrono::milliseconds timeLimit();
void setTimeLimit(std::chrono::milliseconds limit);

// Text of a body: the charset of the Content-Type header, else the page's own meta charset,
// else UTF-8 when the bytes are valid UTF-8, else GB18030.
QString decodeBody(const QByteArray& body, const QByteArray& contentType);

} // namespace fetch
