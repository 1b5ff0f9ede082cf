// The shopper's own login session: the Cookie header of a logged-in browser, where it may go,
// and how it is read from what the user gives.
#pragma once

#include "net/Hosts.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <utility>

namespace session {

struct Session {
    QString cookie;      // the Cookie header value; a secret, never logged or shown
    QStringList domains; // the marketplace domains it holds cookies for, for display
};

// The session in `text`: a cookies.txt file (the Netscape format browser extensions export),
// whose lines for taobao.com, tmall.com and their subdomains become one header, or one Cookie
// header line with or without a leading "Cookie:". None when nothing usable is in it.
std::optional<Session> fromText(QStringView text);

// Whether a request to `url` may carry the session: https to a host under taobao.com or
// tmall.com, or any scheme to the Taobao, Tmall, rating or rating API host (with its port) of
// `hosts` where that is a stand-in outside the real marketplaces.
bool mayCarry(const QUrl& url, const hosts::Hosts& hosts);

// Whether the host belongs to the real marketplaces (under taobao.com or tmall.com).
bool isMarketplaceHost(QStringView host);

// The address with https in place of http on a real marketplace host, so that a session never
// travels in the clear; any other address as it is.
QString secured(const QString& address);

// The Cookie header `header` with `cookies` (name, value) set: a cookie it holds takes the new
// value in its place, a new one goes last. A name or value that could change the header's
// shape is left out.
QString withCookies(QStringView header, const QList<std::pair<QString, QString>>& cookies);

// A redirect to the marketplace's login page: the session expired, or there is none.
bool isLoginPage(const QUrl& url);

} // namespace session
