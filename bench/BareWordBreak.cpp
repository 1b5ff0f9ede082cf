/*
 * Counts the word boundaries ICU's Chinese-locale break iterator finds in a text, with nothing
 * else done.
 */
#include "bench/BareWordBreak.h"

#include <unicode/utext.h>

BareWordBreak::BareWordBreak() {
    UErrorCode status = U_ZERO_ERROR;
    words_.reset(icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status))
        words_.reset();
}

BareWordBreak::~BareWordBreak() = default;

qint64 BareWordBreak::boundaries(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    // The UText points into the string's UTF-16 without copying it, and is closed before
    // returning.
    utext_openUChars(&utext, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    words_->setText(&utext, status);
    qint64 count = 0;
    // The first boundary at 0 and the one at the end are both counted.
    for (int32_t at = words_->first(); at != icu::BreakIterator::DONE; at = words_->next())
        ++count;
    utext_close(&utext);
    return count;
}
