/*
 * Classifies a pasted item link by marketplace host, pulls out its id query value and decides
 * whether a run starts. checkLink runs the tests in a fixed order and refuses at the first that
 * fails, so an empty link reports EmptyLink before any host is looked at.
 */
#include "collect/Links.h"

namespace links {

bool passesLinkTest(QStringView link, QStringView host) {
    const QString tail = host.toString() + u'/';
    return link.contains(QString(QStringLiteral("http://") + tail)) ||
           link.contains(QString(QStringLiteral("https://") + tail));
}

std::optional<Market> marketOf(QStringView link, QStringView taobaoHost, QStringView tmallHost) {
    if (passesLinkTest(link, taobaoHost))
        return Market::Taobao;
    if (passesLinkTest(link, tmallHost))
        return Market::Tmall;
    return std::nullopt;
}

std::optional<QString> itemId(QStringView link) {
    qsizetype at = -1;
    for (QStringView key : {QStringView(u"?id="), QStringView(u"&id=")}) {
        const qsizetype found = link.indexOf(key);
        if (found >= 0 && (at < 0 || found < at))
            at = found;
    }
    if (at < 0)
        return std::nullopt;
    // Both keys are four characters long, so this lands just past "=": in "?x=1&id=42#top" the id
    // is "42".
    const qsizetype begin = at + 4;
    qsizetype end = begin;
    while (end < link.size() && link[end] != u'&' && link[end] != u'#')
        ++end;
    if (end == begin)
        return std::nullopt;
    return link.sliced(begin, end - begin).toString();
}

namespace {
Intake refused(Refusal refusal) {
    Intake intake;
    intake.refusal = refusal;
    return intake;
}
} // namespace

Intake checkLink(QStringView link, QStringView taobaoHost, QStringView tmallHost) {
    if (link.isEmpty())
        return refused(Refusal::EmptyLink);
    // The fetch path comes from this plain substring test, not the link test, so a link holding
    // both hosts is read by GetBody.
    const bool taobao = link.contains(taobaoHost);
    if (!taobao && !link.contains(tmallHost))
        return refused(Refusal::BadAddress);
    if (!marketOf(link, taobaoHost, tmallHost))
        return refused(Refusal::BadAddress);
    std::optional<QString> id = itemId(link);
    if (!id)
        return refused(Refusal::NoItemId);
    return {std::nullopt, taobao ? FetchPath::GetBody : FetchPath::OpenURL, std::move(*id)};
}

QString itemLink(Market market, QStringView itemId, QStringView taobaoHost, QStringView tmallHost) {
    return QStringLiteral("http://") + (market == Market::Taobao ? taobaoHost : tmallHost) +
           QStringLiteral("/item.htm?id=") + itemId;
}

} // namespace links
