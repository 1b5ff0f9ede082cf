// The page box check agrees with the C library's reading of a decimal number, and blanks
// around a text never change the answer.
#include "collect/PageNumber.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    const bool numeric = pagenumber::isNumeric(text);
    if (numeric != pagenumber::isNumeric(QStringLiteral(" \t") + text + QStringLiteral("\t ")))
        std::abort();

    QString core = text;
    while (!core.isEmpty() && (core.front() == u' ' || core.front() == u'\t'))
        core.remove(0, 1);
    while (!core.isEmpty() && (core.back() == u' ' || core.back() == u'\t'))
        core.chop(1);
    bool plain = !core.isEmpty();
    for (QChar c : core)
        plain = plain && QStringView(u"0123456789+-.eE").contains(c);
    if (!plain) {
        if (numeric && !core.isEmpty())
            std::abort();
        return 0;
    }
    // Only the characters above remain: strtod reads a plain decimal number here.
    const QByteArray bytes = core.toLatin1();
    char* end = nullptr;
    std::strtod(bytes.constData(), &end);
    if (numeric != (end == bytes.constData() + bytes.size()))
        std::abort();
    return 0;
}
