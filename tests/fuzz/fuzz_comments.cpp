// Comment cleaning: every rewrite shortens the text, a comment without any of the page's
// escape forms comes back unchanged, and the pieces a long comment is cleaned in join to the
// whole cleaned at once.
#include "results/CommentText.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString stored = fuzzText(data, size);
    const QString text = comments::clean(stored);
    if (text.size() > stored.size())
        std::abort();
    const bool plain = !stored.contains(QStringLiteral("\\u0001")) &&
                       !stored.contains(QStringLiteral("&hellip;")) &&
                       !stored.contains(QStringLiteral("<br/>")) &&
                       !stored.contains(QStringLiteral("\\n"));
    if (plain && text != stored)
        std::abort();
    for (const qsizetype length : {1, 7}) {
        comments::CleanedPieces pieces(stored);
        QString joined;
        while (!pieces.atEnd())
            joined += pieces.next(length);
        if (joined != text)
            std::abort();
    }
    comments::balloonText(QStringLiteral("好评"), stored);
    return 0;
}
