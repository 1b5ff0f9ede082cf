/*
 * Escapes UTF-16 text into a quoted JSON string in a single pass over its code units, appending to
 * a QString that is reserved up front for the unescaped size plus both quotes.
 */
#include "cli/JsonText.h"

// Written by hand: made by QJsonDocument value by value, it was the slower part of writing a
// large library's rows.
QString jsonString(QStringView text) {
    static constexpr char16_t hex[] = u"0123456789abcdef";
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    for (; c != end; ++c) {
        const char16_t u = *c;
        if (u < 0x20 || u == u'"' || u == u'\\') {
            out += u'\\';
            switch (u) {
            case u'"':
            case u'\\':
                out += QChar(u);
                break;
            case u'\b':
                out += u'b';
                break;
            case u'\f':
                out += u'f';
                break;
            case u'\n':
                out += u'n';
                break;
            case u'\r':
                out += u'r';
                break;
            case u'\t':
                out += u't';
                break;
            default:
                out += u"u00";
                out += QChar(hex[u >> 4]);
                out += QChar(hex[u & 0xF]);
            }
        } else if (!QChar::isSurrogate(u)) {
            out += QChar(u);
        } else if (QChar::isHighSurrogate(u) && c + 1 != end && QChar::isLowSurrogate(c[1])) {
            out += QChar(u);
            out += QChar(*++c);
        } else {
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QChar(hex[(u >> shift) & 0xF]);
        }
    }
    out += u'"';
    return out;
}
