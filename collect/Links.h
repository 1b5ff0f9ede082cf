// Item links: which marketplace a link belongs to, whether a run may start, the item identifier.
#pragma once

#include "core/Item.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace links {

using Market = ::Market;

// The link holds "http://" or "https://", the host name and "/" written together.
bool passesLinkTest(QStringView link, QStringView host);

// The marketplace whose link test the link passes, Taobao first.
std::optional<Market> marketOf(QStringView link, QStringView taobaoHost, QStringView tmallHost);

// The item identifier: the value of the query parameter "id", that is the text after the first
// "?id=" or "&id=" up to the next "&" or "#" or the end. None when missing or empty.
std::optional<QString> itemId(QStringView link);

// How the item page of an accepted link is read.
enum class FetchPath {
    GetBody, // a link naming the Taobao item host
    OpenURL, // a link naming only the Tmall item host
};

enum class Refusal { EmptyLink, BadAddress, NoItemId };

struct Intake {
    std::optional<Refusal> refusal;
    FetchPath path = FetchPath::GetBody;
    QString itemId;
};

// Decides whether a click on the collect button starts a run and how.
Intake checkLink(QStringView link, QStringView taobaoHost, QStringView tmallHost);

// The item page's link of an item, as the marketplace's own pages link it.
QString itemLink(Market market, QStringView itemId, QStringView taobaoHost, QStringView tmallHost);

} // namespace links
