#include "analysis/Terms.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace analysis {

namespace {

// The stop list, one word a line, kept for the program's life as the views point into it.
const QSet<QStringView>& stopWords() {
    static const QString text = [] {
        QFile file(QStringLiteral(":/analysis/stop-words.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    static const QSet<QStringView> words = [] {
        QSet<QStringView> set;
        for (const QStringView line : QStringView(text).split(u'\n')) {
            const QStringView word = line.trimmed();
            if (!word.isEmpty() && !word.startsWith(u'#'))
                set.insert(word);
        }
        return set;
    }();
    return words;
}

bool isOneCharacter(QStringView word) {
    return word.size() == 1 || (word.size() == 2 && word.front().isHighSurrogate());
}

} // namespace

bool isStopWord(QStringView word) {
    return stopWords().contains(word);
}

struct TermFinder::Breaker {
    std::unique_ptr<icu::BreakIterator> words;
    UText text = UTEXT_INITIALIZER;
    const QSet<QStringView>& stop = stopWords();

    ~Breaker() { utext_close(&text); }

    // Calls `take` with each term of `view`.
    template <typename Take> void forEachTerm(QStringView view, Take&& take);
};

template <typename Take> void TermFinder::Breaker::forEachTerm(QStringView view, Take&& take) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUChars(&text, reinterpret_cast<const UChar*>(view.utf16()), view.size(), &status);
    words->setText(&text, status);
    if (U_FAILURE(status))
        return;
    // A run of single-character words written together: where it began and how many.
    qsizetype runFrom = 0;
    qsizetype runLength = 0;
    const auto endRun = [&](qsizetype end) {
        if (runLength >= 2 && runLength <= 4) {
            const QStringView term = view.sliced(runFrom, end - runFrom);
            if (!stop.contains(term))
                take(term);
        } else if (runLength > 4) {
            // Two characters at a time; a last one alone is no term.
            qsizetype at = runFrom;
            for (qsizetype left = runLength; left >= 2; left -= 2) {
                qsizetype size = view[at].isHighSurrogate() ? 2 : 1;
                size += view[at + size].isHighSurrogate() ? 2 : 1;
                const QStringView term = view.sliced(at, size);
                if (!stop.contains(term))
                    take(term);
                at += size;
            }
        }
        runLength = 0;
    };
    qsizetype from = words->first();
    for (qsizetype to = words->next(); to != icu::BreakIterator::DONE;
         from = to, to = words->next()) {
        const int kind = words->getRuleStatus();
        const QStringView word = view.sliced(from, to - from);
        if (kind < UBRK_WORD_IDEO || kind >= UBRK_WORD_IDEO_LIMIT) {
            endRun(from);
        } else if (!isOneCharacter(word)) {
            endRun(from);
            if (!stop.contains(word))
                take(word);
        } else if (stop.contains(word)) {
            endRun(from);
        } else {
            if (runLength == 0)
                runFrom = from;
            ++runLength;
        }
    }
    endRun(view.size());
}

TermFinder::TermFinder() : breaker_(std::make_unique<Breaker>()) {
    UErrorCode status = U_ZERO_ERROR;
    breaker_->words.reset(
        icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status))
        breaker_->words.reset();
}

TermFinder::~TermFinder() = default;

void TermFinder::appendTerms(QStringView text, QList<QStringView>& terms) {
    if (breaker_->words)
        breaker_->forEachTerm(text, [&](QStringView term) { terms.append(term); });
}

} // namespace analysis
