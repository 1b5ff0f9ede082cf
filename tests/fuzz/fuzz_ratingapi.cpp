// Reading any text as an answer of the rating API, and taking any value into the session as a
// token cookie: what is read agrees with itself, and no value changes the Cookie header's shape.
#include "collect/RatingApi.h"
#include "net/Session.h"
#include "tests/fuzz/FuzzText.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    const ratingapi::Answer answer = ratingapi::readAnswer(text, QDate(2026, 12, 31));
    using Kind = ratingapi::Answer::Kind;
    if (answer.kind != Kind::Page && (!answer.ratings.isEmpty() || answer.listEnded))
        std::abort();
    // A short page ends the list unless the answer says more follow; never both.
    if (answer.kind == Kind::Page && answer.ratings.size() < ratingapi::PageSize &&
        !answer.listEnded && !answer.moreNamed)
        std::abort();
    if (answer.listEnded && answer.moreNamed)
        std::abort();
    if (answer.code.contains(u"::"))
        std::abort();
    const QString header =
        session::withCookies(u"a=1", {{ratingapi::TokenCookie, text}, {text, QStringLiteral("v")}});
    for (const QStringView pair : QStringView(header).split(u"; ")) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals <= 0 || pair.contains(u';') ||
            std::any_of(pair.begin(), pair.end(), [](QChar c) { return c.unicode() <= 0x20; }))
            std::abort();
    }
    return 0;
}
