/*
 * Runs HTTP GETs as self-deleting jobs and turns each body into text. Fetcher owns one network
 * manager, made on first use, and a set of running replies. get() builds a Reply that registers
 * itself, sends with cookies and redirects handled by hand, and starts one timer for the whole
 * job. Incoming bytes pass through takeBytes() under a size cap. Every ending, whether normal,
 * failed, timed out or aborted, goes through transferEnded(), which either follows a redirect and
 * sends again, or builds a Result. finish() then emits finished() once and schedules deletion.
 */
#include "net/Fetch.h"

#include "net/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

// Quiet unless asked for, e.g. QT_LOGGING_RULES="vantor.*=true".
Q_LOGGING_CATEGORY(lcNet, "vantor.net", QtWarningMsg)

namespace fetch {

namespace {

// The meta charset is looked for near the start of the page only.
constexpr qsizetype kMetaScanBytes = 64 * 1024;

// As many as a browser follows before it gives up.
constexpr int kMaxRedirects = 20;

// The address as logs show it: no user name or password.
QString loggable(const QString& address) {
    return QUrl(address).adjusted(QUrl::RemoveUserInfo).toDisplayString();
}

// Finds the first "charset=" case-insensitively and keeps the value's original case, e.g.
// `text/html; Charset="gbk"` gives gbk. The lowercase copy has the same length, so its indices fit
// `text`.
QByteArray charsetParameter(QByteArrayView text) {
    const QByteArray lower = text.toByteArray().toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    // Skips the 8 characters of "charset=".
    qsizetype begin = at + 8;
    while (begin < text.size() && (text[begin] == '"' || text[begin] == '\'' || text[begin] == ' '))
        ++begin;
    qsizetype end = begin;
    while (end < text.size() && !QByteArrayView("\"'; >/\t\r\n").contains(text[end]))
        ++end;
    return text.sliced(begin, end - begin).toByteArray();
}

QByteArray metaCharset(const QByteArray& body) {
    const QByteArray head = body.left(kMetaScanBytes).toLower();
    // Each later search starts past the "<meta" just found, so every meta tag in the head is tried
    // in order.
    for (qsizetype at = head.indexOf("<meta"); at >= 0; at = head.indexOf("<meta", at + 5)) {
        qsizetype end = head.indexOf('>', at);
        // A tag with no closing '>' is searched up to the end of the scanned head.
        if (end < 0)
            end = head.size();
        const QByteArray charset = charsetParameter(QByteArrayView(head).sliced(at, end - at));
        if (!charset.isEmpty())
            return charset;
    }
    return {};
}

std::optional<QString> decodeAs(const QByteArray& body, const QByteArray& charset) {
    if (charset.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(charset.constData());
    // An unknown charset name gives an invalid decoder, which is reported as none so that
    // decodeBody() tries the next source.
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(body));
}

bool isHttpErrorPage(QNetworkReply::NetworkError error, const QVariant& status) {
    // Qt files error statuses under content, server, protocol and proxy errors; each still
    // comes with a complete page of its own.
    if (!status.isValid() || status.toInt() < 400)
        return false;
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

Failure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return Failure::Closed;
    case QNetworkReply::SslHandshakeFailedError:
        return Failure::Tls;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return Failure::RefusedRedirect;
    case QNetworkReply::OperationCanceledError:
        return Failure::CutOff;
    case QNetworkReply::TimeoutError:
        return Failure::TimeLimit;
    default:
        return Failure::Network;
    }
}

// Failure::None gives an empty reason, as a page has none.
QString describe(Failure failure) {
    switch (failure) {
    case Failure::None:
        break;
    case Failure::NotWebAddress:
        return QStringLiteral("not a web address");
    case Failure::TimeLimit:
        return QStringLiteral("no complete answer in time");
    case Failure::Closed:
        return QStringLiteral("connection closed before the answer was complete");
    case Failure::TooLarge:
        return QStringLiteral("body too large");
    case Failure::Tls:
        return QStringLiteral("secure connection failed");
    case Failure::RefusedRedirect:
        return QStringLiteral("redirect refused");
    case Failure::CutOff:
        return QStringLiteral("transfer cut off before it finished");
    case Failure::LoginRequired:
        return QStringLiteral("redirected to the marketplace's login page");
    case Failure::Network:
        return QStringLiteral("transfer failed");
    }
    return {};
}

} // namespace

QString decodeBody(const QByteArray& body, const QByteArray& contentType) {
    // Tried in order: the Content-Type charset, then the page's meta charset, then UTF-8, then
    // GB18030.
    if (auto text = decodeAs(body, charsetParameter(contentType)))
        return *text;
    if (auto text = decodeAs(body, metaCharset(body)))
        return *text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // hasError() is set by any invalid UTF-8 sequence; the body is then decoded again as GB18030.
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    return gb18030.decode(body);
}

Fetcher::Fetcher(hosts::Hosts hosts, QObject* parent) : QObject(parent), hosts_(std::move(hosts)) {}

Fetcher::~Fetcher() {
    // Runs while the manager still exists, so each running reply can report CutOff and unregister.
    abortAll();
    if (manager_) {
        manager_.reset();
        // What the manager's connections handed to deleteLater() on the way out goes too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QNetworkAccessManager& Fetcher::manager() {
    // Requests neither send nor keep cookies, so no fetch depends on an earlier one.
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    return *manager_;
}

Reply* Fetcher::get(const Request& request, QObject* parent) {
    return new Reply(*this, request, parent);
}

void Fetcher::abortAll() {
    // Iterates over a copy, because each fail() reaches finish(), which removes the reply from
    // running_.
    const QSet<Reply*> replies = running_;
    for (Reply* reply : replies)
        reply->fail(Failure::CutOff, describe(Failure::CutOff));
}

Reply::Reply(Fetcher& fetcher, const Request& request, QObject* parent)
    : QObject(parent), fetcher_(&fetcher), address_(request.address) {
    started_.start();
    // Registered before the address is checked, so abortAll() reaches a reply whose failure is
    // still queued.
    fetcher.running_.insert(this);
    const QUrl url(request.address);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        // Queued, so finished() arrives only after get() has returned and the caller has connected
        // to it.
        QMetaObject::invokeMethod(
            this, [this] { fail(Failure::NotWebAddress, describe(Failure::NotWebAddress)); },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                QNetworkRequest::Manual);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Kept apart from the request, because send() decides per hop whether the cookie goes along.
    cookie_ = request.cookie;
    // Every redirect is followed here, each one checked before anything is sent: never to the
    // login page, never from https to http, and the session only where it may go.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    // Started once here and never restarted in send(), so the limit covers all redirect hops
    // together.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this,
            [this] { fail(Failure::TimeLimit, describe(Failure::TimeLimit)); });
    send(networkRequest, url);
    timer_->start(fetcher.timeLimit());
}

Reply::~Reply() {
    leaveFetcher();
    release();
}

void Reply::leaveFetcher() {
    if (fetcher_)
        fetcher_->running_.remove(this);
}

void Reply::release() {
    // Clears reply_ first and disconnects, so the abort's own finished() signal never reaches
    // transferEnded().
    if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void Reply::cancel() {
    // done_ makes later fail() and transferEnded() calls return at once, so a cancelled reply
    // emits nothing.
    if (done_)
        return;
    done_ = true;
    leaveFetcher();
    release();
    qCDebug(lcNet).noquote() << "GET" << loggable(address_) << "cancelled";
    deleteLater();
}

void Reply::send(QNetworkRequest request, const QUrl& url) {
    request.setUrl(url);
    if (!cookie_.isEmpty()) {
        // Decided for each hop's URL. When the hop may not carry the session, the Cookie header is
        // replaced with an empty value, because request_ still holds the previous hop's header.
        const bool mayCarry = session::mayCarry(url, fetcher_->hosts());
        request.setRawHeader("Cookie", mayCarry ? cookie_ : QByteArray());
    }
    // Saved so that a redirect resends the same headers to the new address.
    request_ = request;
    currentUrl_ = url;
    reply_ = fetcher_->manager().get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &Reply::checkLength);
    connect(reply_, &QNetworkReply::readyRead, this, &Reply::takeBytes);
    connect(reply_, &QNetworkReply::finished, this, &Reply::transferEnded);
}

bool Reply::followRedirect() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply_->rawHeader("Location");
    // Statuses 300 to 308 other than 304 are followed, but only when a Location is given. For
    // example, 302 with a Location is followed, while 304 or a 200 is not.
    if (status < 300 || status > 308 || status == 304 || location.isEmpty())
        return false;
    const QUrl target = currentUrl_.resolved(QUrl::fromEncoded(location));
    if (session::isLoginPage(target)) {
        fail(Failure::LoginRequired, describe(Failure::LoginRequired));
        return true;
    }
    QString refused;
    // Counted before checking, so the 21st redirect is refused.
    if (++redirects_ > kMaxRedirects)
        refused = QStringLiteral(": too many redirects");
    else if (currentUrl_.scheme() == u"https" && target.scheme() != u"https")
        refused = QStringLiteral(": from https to http");
    else if (target.scheme() != u"http" && target.scheme() != u"https")
        refused = QStringLiteral(": not a web address");
    if (!refused.isEmpty()) {
        fail(Failure::RefusedRedirect, describe(Failure::RefusedRedirect) + refused);
        return true;
    }
    // The old reply is dropped and its bytes cleared before resending, so two hops' bodies never
    // mix.
    release();
    clearBody();
    send(request_, target);
    return true;
}

void Reply::clearBody() {
    body_.clear();
    text_.clear();
    bodyBytes_ = 0;
}

// Runs on each metaDataChanged, that is, once per hop. An announced Content-Length over the cap
// fails before any body is read.
void Reply::checkLength() {
    if (!reply_)
        return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > MaxBodyBytes) {
        fail(Failure::TooLarge, describe(Failure::TooLarge));
        return;
    }
    // A body whose charset the answer names is decoded as it arrives: a large page then costs
    // no long pause once it is all in.
    decoder_.reset();
    const QByteArray charset = charsetParameter(reply_->rawHeader("Content-Type"));
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            decoder_.emplace(std::move(decoder));
    }
}

void Reply::takeBytes() {
    // After a failure, late readyRead signals are ignored.
    if (failure_ != Failure::None || !reply_)
        return;
    const QByteArray bytes = reply_->readAll();
    bodyBytes_ += bytes.size();
    // The total counts all chunks of this hop. clearBody() drops what was gathered, so the cap
    // also bounds memory.
    if (bodyBytes_ > MaxBodyBytes) {
        clearBody();
        fail(Failure::TooLarge, describe(Failure::TooLarge));
        return;
    }
    // With a known charset the bytes become text at once; otherwise the raw bytes wait for
    // decodeBody().
    if (decoder_)
        text_ += decoder_->decode(bytes);
    else
        body_ += bytes;
}

void Reply::fail(Failure failure, const QString& reason) {
    // The first failure wins; later ones, such as the timer firing after an abort, are ignored.
    if (done_ || failure_ != Failure::None)
        return;
    failure_ = failure;
    reason_ = reason;
    // If abort() emits finished() at once, that inner transferEnded() finishes the job, and done_
    // makes the call below return.
    if (reply_ && !reply_->isFinished())
        reply_->abort();
    transferEnded();
}

void Reply::transferEnded() {
    if (done_)
        return;
    Result result;
    if (failure_ != Failure::None) {
        result.failure = failure_;
        result.reason = reason_;
        finish(std::move(result));
        return;
    }
    // Reads any bytes still buffered; this can itself fail the job with TooLarge.
    takeBytes();
    if (failure_ != Failure::None)
        return;
    if (!reply_) {
        fail(Failure::CutOff, describe(Failure::CutOff));
        return;
    }
    // Redirects are looked at only on a clean finish; a failed hop is reported as it is.
    if (reply_->isFinished() && reply_->error() == QNetworkReply::NoError && followRedirect())
        return;
    const QNetworkReply::NetworkError error = reply_->error();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // finished() without isFinished() means the reply ended early.
    if (!reply_->isFinished()) {
        result.failure = Failure::CutOff;
        result.reason = describe(Failure::CutOff);
    } else if (error != QNetworkReply::NoError && !isHttpErrorPage(error, status)) {
        result.failure = failureOf(error);
        result.reason = describe(result.failure) + QStringLiteral(": ") + reply_->errorString();
    } else {
        // Here the error is either none or an HTTP error page, so the status and body are returned
        // as a page.
        result.status = status.toInt();
        result.body =
            decoder_ ? std::move(text_) : decodeBody(body_, reply_->rawHeader("Content-Type"));
        // A host the session may not go to sets nothing that could join it.
        if (session::mayCarry(currentUrl_, fetcher_->hosts())) {
            const auto cookies =
                reply_->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
            for (const QNetworkCookie& cookie : cookies)
                result.cookies.append(
                    {QString::fromLatin1(cookie.name()), QString::fromLatin1(cookie.value())});
        }
    }
    finish(std::move(result));
}

void Reply::finish(Result result) {
    // Set before the signal, so a slot that calls cancel() or waits on this reply sees it as done.
    done_ = true;
    leaveFetcher();
    if (timer_)
        timer_->stop();
    const qint64 ms = started_.elapsed();
    if (result.isPage())
        qCInfo(lcNet).noquote() << "GET" << loggable(address_) << "status" << result.status
                                << "bytes" << bodyBytes_ << "ms" << ms;
    else
        qCInfo(lcNet).noquote() << "GET" << loggable(address_) << "failed after" << ms
                                << "ms:" << result.reason;
    clearBody();
    release();
    // Emitted before deleteLater(), so the reply stays valid inside every slot.
    Q_EMIT finished(result);
    deleteLater();
}

} // namespace fetch
