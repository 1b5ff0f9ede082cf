// The terms of a comment: each is a piece of the comment of two characters or more, in order,
// none overlapping another, none on the stop list; the analysis of a rating with that comment
// counts each term once. The bytes are taken as UTF-16, so lone surrogates come too.
#include "analysis/Analysis.h"
#include "analysis/Terms.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    analysis::TermFinder finder;
    QList<QStringView> terms;
    finder.appendTerms(text, terms);
    const QChar* after = text.constData();
    for (const QStringView term : terms) {
        if (term.size() < 2 || term.data() < after ||
            term.data() + term.size() > text.constData() + text.size() ||
            analysis::isStopWord(term))
            std::abort();
        after = term.data() + term.size();
    }
    Rating rating;
    rating.grade = Grade::Bad;
    rating.comment = text;
    for (const analysis::TermCounts& counted : analysis::analyse({rating}).terms) {
        if (counted.neutralBad != 1 || counted.good != 0 || counted.ratings != QList<qsizetype>{0})
            std::abort();
    }
    return 0;
}
