// Link intake: the item identifier is a whole query value, and a run starts only for a link
// of one of the marketplaces that carries one.
#include "collect/Links.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString link = fuzzText(data, size);
    const QString taobao = QStringLiteral("item.taobao.com");
    const QString tmall = QStringLiteral("detail.tmall.com");

    const std::optional<QString> id = links::itemId(link);
    if (id && (id->isEmpty() || id->contains(u'&') || id->contains(u'#') ||
               !(link.contains(QStringLiteral("?id=") + *id) ||
                 link.contains(QStringLiteral("&id=") + *id))))
        std::abort();

    const links::Intake intake = links::checkLink(link, taobao, tmall);
    if (intake.refusal) {
        const bool started = link.isEmpty() || !links::marketOf(link, taobao, tmall) || !id;
        if (!started)
            std::abort();
        return 0;
    }
    if (!id || intake.itemId != *id || !links::marketOf(link, taobao, tmall))
        std::abort();
    if ((intake.path == links::FetchPath::GetBody) != link.contains(taobao))
        std::abort();
    return 0;
}
