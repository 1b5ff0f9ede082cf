// The terms of a comment: Chinese words found by ICU's dictionary-based word break.
#pragma once

#include <QList>
#include <QStringView>

#include <memory>

namespace analysis {

// Whether the stop list holds `word`: words too common to tell anything.
bool isStopWord(QStringView word);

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

private:
    struct Breaker;
    std::unique_ptr<Breaker> breaker_;
};

} // namespace analysis
