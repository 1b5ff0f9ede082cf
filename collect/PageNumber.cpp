/*
 * Reads the page box: trims only spaces and tabs, then takes ASCII digits one at a time.
 */
#include "collect/PageNumber.h"

namespace pagenumber {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

std::optional<qint64> wholePage(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    if (from == to)
        return std::nullopt;
    qint64 page = 0;
    for (QChar c : text.sliced(from, to - from)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        page = page * 10 + (c.unicode() - u'0');
        // Stops before a long text can overflow.
        if (page > LastPage)
            return std::nullopt;
    }
    // Zero gives none even when written as "000", so the smallest page is 1. A text such as
    // "100000" stops at its sixth digit.
    return page >= 1 ? std::optional<qint64>(page) : std::nullopt;
}

} // namespace pagenumber
