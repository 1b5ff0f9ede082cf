// Host names of the marketplaces and of the maker's servers. Each can be overridden through an
// environment variable (for tests and the demo); a value may carry a port.
#pragma once

#include <QString>

namespace hosts {

QString taobaoHost(); // VANTOR_TAOBAO_HOST
QString tmallHost();  // VANTOR_TMALL_HOST
QString rateHost();   // VANTOR_RATE_HOST
QString updateHost(); // VANTOR_UPDATE_HOST
QString forumUrl();   // VANTOR_FORUM_URL, without a trailing slash

} // namespace hosts
