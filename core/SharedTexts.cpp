/*
 * Interns rating texts one pool per field: a text equal to one already pooled is replaced by the
 * pooled copy, and otherwise it is added to that pool.
 */
#include "core/SharedTexts.h"

namespace {

void share(TextPool& pool, QString& text) {
    const qsizetype at = pool.find(text);
    if (at >= 0)
        text = pool.at(at);
    else
        pool.add(text);
}

} // namespace

void SharedTexts::share(Rating& rating) {
    ::share(dates_, rating.dateText);
    ::share(credits_, rating.credit);
    ::share(variants_, rating.variant);
    ::share(followUps_, rating.followUp);
    ::share(comments_, rating.comment);
    ::share(nicknames_, rating.nickname);
}
