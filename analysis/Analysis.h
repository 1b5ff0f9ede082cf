// What an item's ratings say: their grades month by month, per variant, and the terms the
// 中评 and 差评 ratings use more than the 好评 ones, with the shares shown beside them. No
// widget: the window draws it.
#pragma once

#include "core/Rating.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace analysis {

// The variants shown one by one; the rest are counted together.
inline constexpr qsizetype kShownVariants = 15;
// The terms listed.
inline constexpr qsizetype kListedTerms = 30;

// The shares, ratios and the rate below are in tenths (of a percent for a share or a rate),
// rounded as core/Rates.h says, and none where no rating has a grade.

struct MonthCounts {
    QDate month; // its first day
    qint64 good = 0, neutral = 0, bad = 0, unclassified = 0;
    std::optional<qint64> neutralBadShare; // also none for a month without ratings
};

struct VariantCounts {
    QString variant; // as the 规格 column shows it (shownVariant); otherVariants() for the rest
    qint64 count = 0;
    qint64 neutralBad = 0; // of them 中评 or 差评
    std::optional<qint64> neutralBadShare;
};

struct TermCounts {
    QString term;
    // Ratings that use the term, each counted once: 中评 and 差评 ones, or every rating where
    // none has a grade; and 好评 ones.
    qint64 neutralBad = 0;
    qint64 good = 0;
    // Where the ratings counted in neutralBad stand in the analysed list, in list order.
    QList<qsizetype> ratings;
    // How many times its share among the complaints its share among the 好评 is; also none
    // where no 好评 uses it.
    std::optional<qint64> shareRatio;
};

struct Analysis {
    // Every month from the first dated rating's to the last one's, empty ones included.
    QList<MonthCounts> months;
    qint64 undated = 0; // ratings whose date names no day
    // The most rated first (ties by text), then otherVariants() where there are more.
    QList<VariantCounts> variants;
    // Terms used by a larger share of the 中评 and 差评 ratings than of the 好评 ones, the most
    // used first (ties: fewer 好评, then by text). Where no rating has a grade, the terms of
    // every rating, the most used first. Two words the item's comments write together far more
    // often than chance are also a term as one phrase (isPhrase); a word nearly always said in
    // one is left to it (isLeftToPhrase).
    QList<TermCounts> terms;
    bool graded = false; // whether any rating has a grade
    // The ratings the terms compare: 中评 and 差评 ones (every one where none has a grade),
    // and 好评 ones.
    qint64 complaints = 0, good = 0;
    // 好评 among the graded ratings.
    std::optional<qint64> goodRate;
};

// The label of the variants beyond the shown ones: "其他".
QString otherVariants();

// Counts the figures of ratings given one at a time, in list order, holding none of them: a
// library's million ratings are counted as they are read. Only the ids of their words stay,
// to be read into terms once the item's phrases are known. Not to be shared between threads.
class Analyser {
public:
    Analyser();
    ~Analyser();
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;

    void add(const Rating& rating);
    // The figures of the ratings added.
    Analysis result() const;

private:
    struct Tallies;
    std::unique_ptr<Tallies> tallies_;
};

// The figures of `ratings`, anonymous buyers' included. A rating's month is that of its
// date, which the harvest reads from the date text in the year of the run.
Analysis analyse(const QList<Rating>& ratings);

} // namespace analysis
