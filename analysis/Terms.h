// The terms of a comment: Chinese words found by ICU's dictionary-based word break.
#pragma once

#include <QList>
#include <QStringView>

#include <memory>

namespace analysis {

// Whether the stop list holds `word`: words too common to tell anything.
bool isStopWord(QStringView word);

// What terms are made of: a Chinese word of two characters or more, a run of single-character
// words written together (2 to 4 of them as one unit, a longer run two characters at a time),
// or a single character that may join a neighbour into a phrase but is no term alone.
struct TermUnit {
    QStringView text; // a view into the text broken
    // Written right after the unit before it in the same text, nothing between.
    bool joined = false;

    bool isTerm() const;
};

// Whether two units written together are also a term as one phrase (拍大一码, 不掉色): at least
// kPhraseMinCount times in the item's comments, and at least kPhraseChance times as often as
// chance would put them side by side, a pointwise mutual information of 3 bits or more.
// `together` of the `units` counted are the pair, `left` and `right` its units.
inline constexpr qint64 kPhraseMinCount = 3;
inline constexpr qint64 kPhraseChance = 8;
bool isPhrase(qint64 together, qint64 left, qint64 right, qint64 units);
// Whether a word that `wordRatings` use is left to a phrase of it that `phraseRatings` use: nine
// in ten of them use it in the phrase. Such a word is no term of its own.
bool isLeftToPhrase(qint64 wordRatings, qint64 phraseRatings);

// Reusable over many texts; not to be shared between threads.
class TermFinder {
public:
    TermFinder();
    ~TermFinder();
    TermFinder(const TermFinder&) = delete;
    TermFinder& operator=(const TermFinder&) = delete;

    // Appends the terms of `text` in order, repeats included, as views into it. A term is a
    // Chinese word of two characters or more, or a run of single-character words written
    // together: 2 to 4 of them as one term, a longer run two characters at a time. Numbers,
    // Latin letters, punctuation, emoji, single characters and stop words are no terms; a
    // single-character stop word ends a run.
    void appendTerms(QStringView text, QList<QStringView>& terms);
    // Appends the units of `text` in order, repeats included; the first is not joined. Numbers,
    // Latin letters, punctuation, emoji and stop words are no units and part those around them.
    void appendUnits(QStringView text, QList<TermUnit>& units);

private:
    struct Breaker;
    std::unique_ptr<Breaker> breaker_;
};

} // namespace analysis
