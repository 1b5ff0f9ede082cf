#include "collect/PageNumber.h"

namespace pagenumber {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isNumeric(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return i - from;
    };
    auto sign = [&] {
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
    };

    while (i < n && isBlank(text[i]))
        ++i;
    sign();
    qsizetype mantissa = digits();
    if (i < n && text[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        sign();
        if (digits() == 0)
            return false;
    }
    while (i < n && isBlank(text[i]))
        ++i;
    return i == n;
}

std::optional<qint64> wholePage(const QString& text) {
    bool ok = false;
    const qint64 page = text.trimmed().toLongLong(&ok);
    return ok && page >= 1 ? std::optional<qint64>(page) : std::nullopt;
}

} // namespace pagenumber
