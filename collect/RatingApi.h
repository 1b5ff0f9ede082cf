// The marketplace's signed rating API: the address of a page, its sign, and what an answer says.
#pragma once

#include "core/Rating.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace ratingapi {

// The app key the marketplace's own web pages publish; the user's settings may name another.
inline const QString PublishedAppKey = QStringLiteral("12574478");
inline const QString ApiName = QStringLiteral("mtop.taobao.rate.detaillist.get");
inline const QString ApiVersion = QStringLiteral("6.0");
inline constexpr qint64 PageSize = 20;

// The session cookies that carry the API's token.
inline const QString TokenCookie = QStringLiteral("_m_h5_tk");
inline const QString TokenCheckCookie = QStringLiteral("_m_h5_tk_enc");

// The JSONP callback the answers are asked under.
inline const QString Callback = QStringLiteral("mtopjsonp1");

// How the ratings are asked to be ordered: the marketplace's own order, or the newest first
// (which an only-new run needs: its own order is not by time).
enum class Order { Default, NewestFirst };

// The compact JSON that asks for page `page` of item `itemId`.
QString dataText(QStringView itemId, qint64 page, Order order = Order::Default);

// The token in a Cookie header: the value of _m_h5_tk up to its first "_"; empty without one.
QString tokenOf(QStringView cookieHeader);

// Lowercase hex MD5 of token&t&appKey&data.
QString sign(QStringView token, qint64 t, QStringView appKey, QStringView data);

// The address of page `page` of item `itemId` on `apiHost` (which may carry a port), signed
// with `token` at time `t` (ms since the epoch). Every value is percent-encoded, so none can
// change the address beyond its own value; a real marketplace host is asked over https.
QString pageAddress(QStringView apiHost, QStringView itemId, qint64 page, qint64 t,
                    QStringView appKey, QStringView token, Order order = Order::Default);

struct Answer {
    enum class Kind {
        Page,           // `ratings` hold the page
        TokenFailure,   // no token or an expired one: the answer sets new token cookies
        SessionExpired, // the login session is no longer valid
        Refused,        // the marketplace refuses the visitor
        NotUnderstood,  // another code, or no answer of the API
    };
    Kind kind = Kind::NotUnderstood;
    QString code;           // the code in front of "::" in ret[0]; empty when there is none
    QString fault;          // what made a successful answer not understood; empty otherwise
    QList<Rating> ratings;  // in page order
    bool listEnded = false; // the page is the list's last
    bool moreNamed = false; // the answer's hasNext says another page follows
};

// What a JSONP answer of the API says. An answer under another callback than Callback, or a
// list with an entry that is not a rating, is not understood. Where the answer says whether
// another page follows (hasNext), that decides the list's end; else a page short of PageSize. A
// date is read as of `today`, the day of the run (see dateOf()).
Answer readAnswer(QStringView text, const QDate& today);

} // namespace ratingapi
