// One HTTP GET read into a whole text, as a job: a request goes in, a reply object comes back
// and says once, through finished(), how the transfer ended.
#pragma once

#include "net/Hosts.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace fetch {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A larger body is refused as a failed fetch before it is all in memory.
inline constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

struct Request {
    QString address;
    Headers headers;
    // The shopper's session: sent only where session::mayCarry() allows for the fetcher's hosts,
    // also after redirects.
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
    // The cookies (name, value) the final answer sets, where it came from a host the session
    // may go to; nothing keeps them unless the caller does.
    QList<std::pair<QString, QString>> cookies = {};

    bool isPage() const { return failure == Failure::None; }
};

class Fetcher;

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
    friend class Fetcher;
    Reply(Fetcher& fetcher, const Request& request, QObject* parent);
    void checkLength();
    void takeBytes();
    void transferEnded();
    void send(QNetworkRequest request, const QUrl& url);
    // Follows a redirect of a request with the session; false when the reply is no redirect.
    bool followRedirect();
    void fail(Failure failure, const QString& reason);
    void finish(Result result);
    void release();
    void leaveFetcher();
    void clearBody();

    QPointer<Fetcher> fetcher_;
    QPointer<QNetworkReply> reply_;
    QTimer* timer_ = nullptr;
    QByteArray body_;                       // the bytes of a body whose charset is to be found
    std::optional<QStringDecoder> decoder_; // the charset the answer names
    QString text_;                          // what it decoded so far
    qint64 bodyBytes_ = 0;
    Failure failure_ = Failure::None;
    QString reason_;
    QString address_;
    QByteArray cookie_;
    QNetworkRequest request_;
    QUrl currentUrl_; // the address the transfer is at, after the redirects so far
    int redirects_ = 0;
    QElapsedTimer started_;
    bool done_ = false;
};

// Makes the GETs of a program: one network manager keeps connections warm for all of them.
// The window's and the collector's main() make one and pass it down; it must outlive every
// object that fetches through it.
class Fetcher : public QObject {
    Q_OBJECT
public:
    explicit Fetcher(hosts::Hosts hosts, QObject* parent = nullptr);
    // Cuts off the transfers still running, as abortAll() does.
    ~Fetcher() override;

    // The hosts the program reads from.
    const hosts::Hosts& hosts() const { return hosts_; }

    // Starts a GET of an http or https address, redirects followed but never from https to
    // http. The reply's finished() arrives after this returns, also for a refused address.
    Reply* get(const Request& request, QObject* parent = nullptr);

    // Ends every transfer still running: each reports Failure::CutOff.
    void abortAll();

    // Time limit of each transfer started from now on; 60 s unless changed (tests shorten it).
    std::chrono::milliseconds timeLimit() const { return timeLimit_; }
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

private:
    friend class Reply;
    QNetworkAccessManager& manager();

    hosts::Hosts hosts_;
    std::chrono::milliseconds timeLimit_{60'000};
    // Made by the first GET.
    std::unique_ptr<QNetworkAccessManager> manager_;
    QSet<Reply*> running_;
};

// Text of a body: the charset of the Content-Type header, else the page's own meta charset,
// else UTF-8 when the bytes are valid UTF-8, else GB18030.
QString decodeBody(const QByteArray& body, const QByteArray& contentType);

} // namespace fetch
