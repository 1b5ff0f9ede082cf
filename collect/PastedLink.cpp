/*
 * Turns pasted text into one link. It trims whitespace, cuts the first http or https link out of
 * the surrounding words and keeps short links as they are with shortLink set. Known mobile item
 * pages become the desktop item page on the given host.
 */
#include "collect/PastedLink.h"

#include "collect/Links.h"

#include <QUrl>

namespace pastedlink {

namespace {

bool isSpace(QChar c) {
    return c.isSpace() || c == u'\u3000';
}

// Characters that end a link inside a share text: whitespace, and the full-width and CJK
// characters that stand right after it.
bool endsLink(QChar c) {
    return isSpace(c) || c.unicode() >= 0x2E80;
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The first http:// or https:// link in the text; the whole text when it holds none.
QStringView firstLink(QStringView text) {
    qsizetype at = -1;
    for (QStringView scheme : {QStringView(u"http://"), QStringView(u"https://")}) {
        const qsizetype found = text.indexOf(scheme, 0, Qt::CaseInsensitive);
        if (found >= 0 && (at < 0 || found < at))
            at = found;
    }
    if (at < 0)
        return text;
    qsizetype end = at;
    while (end < text.size() && !endsLink(text[end]))
        ++end;
    return text.sliced(at, end - at);
}

} // namespace

Reading read(QStringView pasted, QStringView taobaoHost, QStringView tmallHost) {
    const QString link = firstLink(trimmed(pasted)).toString();
    const QUrl url(link);
    const QString host = url.host().toLower();
    const QString path = url.path();
    if (host == u"m.tb.cn" || host == u"e.tb.cn" || host == u"s.click.taobao.com")
        return {link, true};

    // The host is lowercased but the path is compared as written, so /Item.htm is not taken for a
    // mobile page.
    const bool taobaoMobile = (host == u"item.m.taobao.com" && path == u"/item.htm") ||
                              (host == u"h5.m.taobao.com" && path == u"/awp/core/detail.htm");
    const bool tmallMobile = host == u"detail.m.tmall.com" && path == u"/item.htm";
    if (taobaoMobile || tmallMobile) {
        // A mobile page without an id falls through to the link as it stands, rather than being
        // rewritten with an empty id.
        if (const std::optional<QString> id = links::itemId(link)) {
            return {url.scheme() + QStringLiteral("://") +
                        (taobaoMobile ? taobaoHost : tmallHost).toString() +
                        QStringLiteral("/item.htm?id=") + *id,
                    false};
        }
    }
    return {link, false};
}

} // namespace pastedlink
