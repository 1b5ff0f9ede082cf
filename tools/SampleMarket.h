// The sample marketplace: a real HTTP server on 127.0.0.1 serving item pages and rating pages
// in the marketplaces' formats, with the misbehaviours tests need. It serves the item host,
// the rating host and a few plain test pages from one port.
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

class QTcpSocket;

struct SampleItem {
    enum class Fault {
        None,
        ErrorStatus,   // status 500 with a body of its own
        NeverAnswer,   // the request is read and never answered
        CloseMidBody,  // the connection closes halfway through the announced body
        Refusal,       // the marketplace's anti-robot reply
        Empty,         // status 200 with an empty body
        Hold,          // answered only once releaseHeld() is called
        RedirectLoop,  // status 302 back to the same address
        Downgrade,     // status 302 to the same target over plain http on downgradeHost
        BadCharset,    // the page declared UTF-8 with bytes that are not UTF-8 in front
        HugeLength,    // announces a body over 64 MiB and sends the start of it
        HugeStream,    // no length, a body that never ends until the client hangs up
        LoginRedirect, // status 302 to the marketplace's login page
    };

    // How the rating pages are written: the loose key list, or one of the JSON lists.
    // RunOut: the loose key list whose credit and rating keys stop after the fifth record.
    enum class Form { Loose, TaobaoJson, TmallJson, RunOut };

    QString id;
    bool tmall = false; // Tmall page in UTF-8 with "userid=", else Taobao in GBK with "sm-"
    Form form = Form::Loose;
    QString sellerId;
    QString title;           // empty: the item page has no <title>
    int ratingsPerPage = 20; // records on each rating page
    int pages = 3; // rating pages with records; later ones repeat the last (loose) or are empty
    bool noRatings = false; // rating pages carry the null marker
    QString ratingText;     // when set, every rating page of the item is this text
    Fault itemFault = Fault::None;
    Fault ratingFault = Fault::None;
    bool nullMarkerAfterLastPage = false; // a loose list past its end: the null marker page
    int repeatedRatings = 0; // a JSON page starts with the last ones of the page before it
    int claimedPages = 0;    // the last page the JSON lists name; 0: `pages`
    int refusedFromPage = 0; // from this rating page on, the marketplace refuses
    int heldFromPage = 0;    // from this rating page on, answers wait for releaseHeld()
    int failingPage = 0;     // this rating page answers empty `failures` times
    int failures = 0;
    // JSON lists that misbehave before their named last page: this page answers an empty list
    // `emptyListTimes` times, or always repeats the ratings of the page before it.
    int emptyListPage = 0;
    int emptyListTimes = 0;
    int repeatingPage = 0;
    qint64 idBase = 0;     // JSON ids of 16 digits and more: idBase + page * 1000 + place
    QString markedComment; // the first rating's comment on every page, when set
    // Ratings written over many months (page 1 the latest, one month without any) and on 20
    // variants, some far more bought than others; otherwise they share one month and variant.
    bool spread = false;
    // Today's lists: every nickname masked, a flag saying who chose to be anonymous, and in the
    // Tmall list the buyer's credit points beside the level.
    bool masked = false;
    // Pages of default ratings by anonymous buyers: each page lists the same buyer, words and
    // grade many times on one day, another day on each page.
    bool lookAlike = false;
    // From the second time page 1 is asked for, its first rating has a follow-up and its buyer
    // changed 差评 into 好评.
    bool revisedAfterFirstRead = false;

    // How the rating API answers a signed request for the item; refusedFromPage counts too.
    enum class ApiFault {
        None,
        SessionExpired, // FAIL_SYS_SESSION_EXPIRED
        UserValidate,   // FAIL_SYS_USER_VALIDATE, the visitor must prove being a person
        TokenFails,     // every token is expired: new token cookies each time
        Elsewhere,      // redirected to the same request on downgradeHost, answered there
    };
    ApiFault apiFault = ApiFault::None;
    // This API page holds one rating fewer than a full page while hasNext still says more follow.
    int apiShortPage = 0;
    // This API page always answers the page before it again, hasNext true.
    int apiRepeatingPage = 0;
};

class SampleMarket : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Request {
        QString target; // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };

    // Starts with the catalogue below.
    explicit SampleMarket(QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);

    void addItem(const SampleItem& item);
    // Answers every held request as if it had never been held.
    void releaseHeld();

    // Every request received, in order.
    QList<Request> requests;

    // Host and port the Downgrade fault sends the client to over plain http.
    QString downgradeHost;

    // The app key the rating API takes: the one the marketplace's pages publish.
    QString apiAppKey = QStringLiteral("12574478");

    // The items every market starts with.
    static QList<SampleItem> catalogue();

    // Plain test pages, besides /item.htm and detail_rate.htm:
    // /status/N (status N with a body), /redirect?to=URL, /loop (redirects to itself), /silent
    // (never answered), /cut (closed mid-body), /huge (announces a body over 64 MiB), /gbk and
    // /utf8 (the same Chinese text in GBK with a header charset and in UTF-8 without one).
    // The rating API answers at /h5/mtop.taobao.rate.detaillist.get/6.0/: it checks appKey, api,
    // v and the sign, and answers a request without a token it set with FAIL_SYS_TOKEN_EMPTY
    // (an unknown token: FAIL_SYS_TOKEN_EXOIRED) and new _m_h5_tk and _m_h5_tk_enc cookies.
    static QString sampleText();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
    };

    void serve(QTcpSocket* socket, SampleItem::Fault fault, const Answer& answer,
               const QByteArray& target = {});
    static void stream(QTcpSocket* socket);
    Answer itemPage(const SampleItem& item) const;
    Answer ratingPage(const SampleItem& item, const QString& sellerId, const QString& page);
    Answer apiAnswer(const QHttpServerRequest& request, const QByteArray& target);
    // A new token with its cookies, and the answer that sets them.
    Answer tokenFailure(const QString& code);

    QHash<QString, SampleItem> items_;
    QHash<QString, QByteArray> ratingCache_;
    QHash<QString, int> failuresServed_;
    QHash<QString, int> emptyListsServed_;
    QHash<QString, int> firstPagesServed_;
    QSet<QString> apiTokens_; // the tokens the rating API set
    QList<QPair<QPointer<QTcpSocket>, Answer>> held_;
};
