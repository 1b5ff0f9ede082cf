// The page rule agrees with the C library's reading of a plain run of digits, and blanks
// around a text never change the answer.
#include "collect/PageNumber.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    const std::optional<qint64> page = pagenumber::wholePage(text);
    const QString padded = QStringLiteral(" \t") + text + QStringLiteral("\t ");
    if (page != pagenumber::wholePage(padded))
        std::abort();

    QString core = text;
    while (!core.isEmpty() && (core.front() == u' ' || core.front() == u'\t'))
        core.remove(0, 1);
    while (!core.isEmpty() && (core.back() == u' ' || core.back() == u'\t'))
        core.chop(1);
    bool digits = !core.isEmpty();
    for (QChar c : core)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits) {
        if (page)
            std::abort();
        return 0;
    }
    // Only digits remain: strtod reads them whole, and a long run saturates far past the range.
    const QByteArray bytes = core.toLatin1();
    const double value = std::strtod(bytes.constData(), nullptr);
    const bool inRange = value >= 1 && value <= double(pagenumber::LastPage);
    if (page.has_value() != inRange || (page && double(*page) != value))
        std::abort();
    return 0;
}
