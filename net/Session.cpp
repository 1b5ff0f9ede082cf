#include "net/Session.h"

#include <QtGlobal>

#include <algorithm>

namespace session {

namespace {

// Exact match, or a suffix that follows a dot: "a.example.com" is under "example.com", but
// "xexample.com" is not.
bool underDomain(QStringView host, QStringView domain) {
    return host.compare(domain, Qt::CaseInsensitive) == 0 ||
           (host.size() > domain.size() && host[host.size() - domain.size() - 1] == u'.' &&
            host.right(domain.size()).compare(domain, Qt::CaseInsensitive) == 0);
}

// The marketplace domain a cookies.txt domain field belongs to, if any.
QString marketplaceDomain(QStringView domain) {
    // cookies.txt writes domain-wide cookies with a leading dot, which is removed before matching.
    if (domain.startsWith(u'.'))
        domain = domain.sliced(1);
    for (QStringView market : {QStringView(u"taobao.com"), QStringView(u"tmall.com")}) {
        if (underDomain(domain, market))
            return market.toString();
    }
    return {};
}

std::optional<Session> fromCookiesTxt(QStringView text) {
    Session out;
    QStringList pairs;
    for (QStringView line : text.split(u'\n')) {
        line = line.trimmed();
        // The "#HttpOnly_" prefix marks a real cookie line, not a comment, so the line is kept
        // without its prefix.
        if (line.startsWith(u"#HttpOnly_"))
            line = line.sliced(10);
        else if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> fields = line.split(u'\t');
        // A cookies.txt line has seven tab-separated fields; field 5 is the name and field 6 is
        // the value.
        if (fields.size() < 7)
            continue;
        const QString domain = marketplaceDomain(fields[0]);
        if (domain.isEmpty() || fields[5].isEmpty())
            continue;
        pairs << fields[5].toString() + u'=' + fields[6].toString();
        if (!out.domains.contains(domain))
            out.domains << domain;
    }
    if (pairs.isEmpty())
        return std::nullopt;
    out.cookie = pairs.join(QStringLiteral("; "));
    return out;
}

// A cookie's name or value as RFC 6265 allows it: no blank, quote, comma, semicolon,
// backslash or control character; a name also no "=".
bool isCookieText(QStringView text, bool name) {
    if (name && text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [name](QChar c) {
        const char16_t u = c.unicode();
        return u > 0x20 && u < 0x7f && u != u'"' && u != u',' && u != u';' && u != u'\\' &&
               !(name && u == u'=');
    });
}

QString hostWithPort(const QUrl& url) {
    const QString host = url.host().toLower();
    return url.port() < 0 ? host : host + u':' + QString::number(url.port());
}

} // namespace

std::optional<Session> fromText(QStringView text) {
    // A tab appears only in cookies.txt form; a header line is read otherwise.
    if (text.contains(u'\t'))
        return fromCookiesTxt(text);
    QStringView line = text.trimmed();
    if (line.startsWith(u"cookie:", Qt::CaseInsensitive))
        line = line.sliced(7).trimmed();
    // One header line: a line break or a control character has no place in it.
    if (line.isEmpty() || !line.contains(u'=') ||
        std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20; }))
        return std::nullopt;
    // A bare header names no domains, so it is taken to cover both marketplace domains.
    return Session{line.toString(), {QStringLiteral("taobao.com"), QStringLiteral("tmall.com")}};
}

bool isMarketplaceHost(QStringView host) {
    return underDomain(host, u"taobao.com") || underDomain(host, u"tmall.com");
}

bool mayCarry(const QUrl& url, const hosts::Hosts& hosts) {
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    // On a real marketplace host, only https may carry the session.
    if (isMarketplaceHost(url.host()))
        return scheme == u"https";
    const QString host = hostWithPort(url);
    for (const QString* standIn : {&hosts.taobao, &hosts.tmall, &hosts.rate, &hosts.api}) {
        if (host == standIn->toLower())
            return true;
    }
    return false;
}

QString secured(const QString& address) {
    const QUrl url(address);
    if (url.scheme().toLower() != u"http" || !isMarketplaceHost(url.host()) ||
        !address.startsWith(u"http://", Qt::CaseInsensitive))
        return address;
    // The rest of the address stays exactly as it was built.
    return QStringLiteral("https://") + address.sliced(7);
}

QString withCookies(QStringView header, const QList<std::pair<QString, QString>>& cookies) {
    QStringList pairs;
    for (QStringView pair : header.split(u';', Qt::SkipEmptyParts)) {
        if (!pair.trimmed().isEmpty())
            pairs << pair.trimmed().toString();
    }
    for (const auto& cookie : cookies) {
        const QString& name = cookie.first;
        if (!isCookieText(name, true) || !isCookieText(cookie.second, false))
            continue;
        const auto same = std::find_if(pairs.begin(), pairs.end(), [&name](const QString& pair) {
            // A pair with no '=' gives an empty name, which never matches, since an accepted name
            // is never empty.
            return QStringView(pair).first(std::max<qsizetype>(0, pair.indexOf(u'='))).trimmed() ==
                   name;
        });
        const QString set = name + u'=' + cookie.second;
        // Only the first pair with that name takes the new value.
        if (same != pairs.end())
            *same = set;
        else
            pairs << set;
    }
    return pairs.join(QStringLiteral("; "));
}

bool isLoginPage(const QUrl& url) {
    const QString host = url.host().toLower();
    // Only these exact hosts count; their subdomains do not.
    return host == u"login.taobao.com" || host == u"login.tmall.com";
}

} // namespace session
