#include "net/Fetch.h"

#include "net/FetchError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

namespace fetch {

namespace {

std::chrono::milliseconds limit{60'000};

// The meta charset is looked for near the start of the page only.
constexpr qsizetype kMetaScanBytes = 64 * 1024;

QNetworkAccessManager* sharedManager = nullptr;

// One manager for all fetches keeps connections warm; requests neither send nor keep cookies,
// so no fetch depends on an earlier one.
QNetworkAccessManager& manager() {
    if (!sharedManager) {
        sharedManager = new QNetworkAccessManager;
        // Taken down while the application is still there, so that what its connections hand
        // to deleteLater() on the way out is deleted too.
        qAddPostRoutine([] {
            delete std::exchange(sharedManager, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    }
    return *sharedManager;
}

QByteArray charsetParameter(QByteArrayView text) {
    const QByteArray lower = text.toByteArray().toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0)
        return {};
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
    for (qsizetype at = head.indexOf("<meta"); at >= 0; at = head.indexOf("<meta", at + 5)) {
        qsizetype end = head.indexOf('>', at);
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

} // namespace

std::chrono::milliseconds timeLimit() {
    return limit;
}
void setTimeLimit(std::chrono::milliseconds value) {
    limit = value;
}

QString decodeBody(const QByteArray& body, const QByteArray& contentType) {
    if (auto text = decodeAs(body, charsetParameter(contentType)))
        return *text;
    if (auto text = decodeAs(body, metaCharset(body)))
        return *text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    return gb18030.decode(body);
}

Reply get(const QString& address, const Headers& headers, Wait wait) {
    const QUrl url(address);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        throw FetchError(QStringLiteral("not a web address: ") + address);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* reply = manager().get(request);
    QByteArray body;
    QString failure;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);

    auto stop = [&](const QString& reason) {
        if (failure.isEmpty())
            failure = reason;
        reply->abort();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop,
                     [&] { stop(QStringLiteral("no complete answer in time")); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxBodyBytes)
            stop(QStringLiteral("body too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > MaxBodyBytes) {
            body.clear();
            stop(QStringLiteral("body too large"));
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start(limit);
    if (!reply->isFinished())
        loop.exec(wait == Wait::EventsFlow ? QEventLoop::AllEvents
                                           : QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    if (failure.isEmpty())
        body += reply->readAll();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray contentType = reply->rawHeader("Content-Type");
    const QString errorText = reply->errorString();
    reply->deleteLater();

    if (!failure.isEmpty())
        throw FetchError(failure);
    if (error != QNetworkReply::NoError && !isHttpErrorPage(error, status))
        throw FetchError(errorText);
    return {status.toInt(), decodeBody(body, contentType)};
}

} // namespace fetch
