// Links as people paste them: surrounding blanks, share texts around a link, mobile item pages
// and short links, turned into the item link a run reads.
#pragma once

#include <QString>
#include <QStringView>

namespace pastedlink {

struct Reading {
    QString link;           // the link to check and read; the text as it stands if none
    bool shortLink = false; // a short link, which only the network could resolve
};

// Whitespace around the text goes (blanks, tabs, line breaks, U+3000). A text that holds a link
// among other words gives its first http:// or https:// link, up to the first whitespace or
// full-width character. A mobile item page becomes the desktop item page of the same id and
// scheme on `taobaoHost` or `tmallHost`.
Reading read(QStringView pasted, QStringView taobaoHost, QStringView tmallHost);

} // namespace pastedlink
