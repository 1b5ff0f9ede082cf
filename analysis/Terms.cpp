/*
 * Breaks comment text into units with ICU's word break for the Chinese locale, dropping stop words
 * read once from a Qt resource. Breaker holds the iterator and one UText, reused for every text.
 * forEachUnit walks the word boundaries: it passes on ideographic words of two characters or more,
 * and gathers single-character ones into runs that endRun gives out whole or in pairs. appendTerms
 * keeps only the units that are terms. appendUnits keeps every unit and marks each one that starts
 * where the one before ended. isPhrase and isLeftToPhrase hold the thresholds the analysis uses
 * for phrases.
 */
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
    // Where the resource cannot be opened the text is empty, and no word is a stop word.
    static const QString text = [] {
        QFile file(QStringLiteral(":/analysis/stop-words.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    // Both are function statics, so the views in the set live as long as the text they point into.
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
    // One character is one UTF-16 unit or a surrogate pair.
    return word.size() == 1 || (word.size() == 2 && word.front().isHighSurrogate());
}

} // namespace

bool isStopWord(QStringView word) {
    return stopWords().contains(word);
}

bool TermUnit::isTerm() const {
    return !text.isEmpty() && !isOneCharacter(text);
}

// Example: together 4 of 1000 units, left 20, right 20: 4000 >= 3200, a phrase; with left 30, 4800
// > 4000, not one.
bool isPhrase(qint64 together, qint64 left, qint64 right, qint64 units) {
    // together / units >= kPhraseChance * (left / units) * (right / units), in whole counts.
    return together >= kPhraseMinCount && together * units >= kPhraseChance * left * right;
}

bool isLeftToPhrase(qint64 wordRatings, qint64 phraseRatings) {
    // Example: a word in 20 ratings and its phrase in 18: 180 >= 180, so the word is left to the
    // phrase.
    return phraseRatings * 10 >= wordRatings * 9;
}

struct TermFinder::Breaker {
    std::unique_ptr<icu::BreakIterator> words;
    UText text = UTEXT_INITIALIZER;
    const QSet<QStringView>& stop = stopWords();

    ~Breaker() { utext_close(&text); }

    // Calls `take` with each unit of `view`.
    template <typename Take> void forEachUnit(QStringView view, Take&& take);
};

template <typename Take> void TermFinder::Breaker::forEachUnit(QStringView view, Take&& take) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUChars(&text, reinterpret_cast<const UChar*>(view.utf16()), view.size(), &status);
    words->setText(&text, status);
    // On failure the text gives no units.
    if (U_FAILURE(status))
        return;
    const auto takeUnlessStop = [&](QStringView unit) {
        if (!stop.contains(unit))
            take(unit);
    };
    // A run of single-character words written together: where it began and how many.
    qsizetype runFrom = 0;
    qsizetype runLength = 0;
    const auto endRun = [&](qsizetype end) {
        // A run of one is a single-character unit: no term alone, but it may join a neighbour.
        if (runLength >= 1 && runLength <= 4) {
            takeUnlessStop(view.sliced(runFrom, end - runFrom));
        } else if (runLength > 4) {
            // Two characters at a time, a last one alone.
            qsizetype at = runFrom;
            // Example: a run of 5 gives units of 2, 2 and 1 characters.
            for (qsizetype left = runLength; left >= 1; left -= 2) {
                // Sizes count surrogate pairs so that no character is split.
                qsizetype size = view[at].isHighSurrogate() ? 2 : 1;
                if (left >= 2)
                    size += view[at + size].isHighSurrogate() ? 2 : 1;
                takeUnlessStop(view.sliced(at, size));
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
        // Numbers, letters, punctuation and emoji end the run and are not taken; the gap they
        // leave keeps the next unit from being joined.
        if (kind < UBRK_WORD_IDEO || kind >= UBRK_WORD_IDEO_LIMIT) {
            endRun(from);
        } else if (!isOneCharacter(word)) {
            endRun(from);
            takeUnlessStop(word);
        } else if (stop.contains(word)) {
            endRun(from);
        } else {
            if (runLength == 0)
                runFrom = from;
            ++runLength;
        }
    }
    // Closes a run that reaches the end of the text.
    endRun(view.size());
}

TermFinder::TermFinder() : breaker_(std::make_unique<Breaker>()) {
    UErrorCode status = U_ZERO_ERROR;
    breaker_->words.reset(
        icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    // A null iterator makes both append methods add nothing.
    if (U_FAILURE(status))
        breaker_->words.reset();
}

TermFinder::~TermFinder() = default;

void TermFinder::appendTerms(QStringView text, QList<QStringView>& terms) {
    if (breaker_->words)
        breaker_->forEachUnit(text, [&](QStringView unit) {
            if (TermUnit{unit}.isTerm())
                terms.append(unit);
        });
}

void TermFinder::appendUnits(QStringView text, QList<TermUnit>& units) {
    if (!breaker_->words)
        return;
    const QChar* end = nullptr; // of the unit before, in this text
    breaker_->forEachUnit(text, [&](QStringView unit) {
        // end starts null, so the first unit of each text is never joined; a later unit is joined
        // only where it starts exactly where the one before ended.
        units.append({unit, unit.data() == end});
        end = unit.data() + unit.size();
    });
}

} // namespace analysis
