// Host names of the marketplaces and of the maker's servers. Each can be overridden through an
// environment variable (for tests and the demo); a value may carry a port.
#pragma once

#include <QString>

namespace hosts {

struct Hosts {
    QString taobao = QStringLiteral("item.taobao.com");   // VANTOR_TAOBAO_HOST
    QString tmall = QStringLiteral("detail.tmall.com");   // VANTOR_TMALL_HOST
    QString rate = QStringLiteral("rate.taobao.com");     // VANTOR_RATE_HOST
    QString api = QStringLiteral("h5api.m.taobao.com");   // VANTOR_API_HOST
    QString update = QStringLiteral("dl.mavro-soft.com"); // VANTOR_UPDATE_HOST
    // VANTOR_FORUM_URL, without a trailing slash.
    QString forum = QStringLiteral("http://bbs.mavro-soft.com");
};

// The defaults with every variable that is set and not empty in their place.
Hosts fromEnvironment();

} // namespace hosts
