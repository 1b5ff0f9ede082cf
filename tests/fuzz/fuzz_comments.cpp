// Comment cleaning: every rewrite shortens the text, and a comment without any of the page's
// escape forms comes back unchanged.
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
    comments::balloonText(QStringLiteral("好评"), stored);
    return 0;
}
