#include "analysis/Analysis.h"

#include "analysis/Figures.h"
#include "analysis/Terms.h"
#include "core/Rates.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace analysis {

namespace {

bool isNeutralOrBad(Grade grade) {
    return grade == Grade::Neutral || grade == Grade::Bad;
}

// Months counted from January of year 0, so that neighbours differ by one.
qint64 monthNumber(QDate day) {
    return qint64(day.year()) * 12 + day.month() - 1;
}

QDate firstDayOf(qint64 monthNumber) {
    return QDate(int(monthNumber / 12), int(monthNumber % 12) + 1, 1);
}

// A unit's id in the ratings' units, with this bit where it is joined to the unit before.
constexpr quint32 kJoined = 0x8000'0000u;

quint64 pairKey(quint32 left, quint32 right) {
    return quint64(left) << 32 | right;
}

// A term's ratings, each counted once. Which of them are complaints is known only at the end.
struct TermTally {
    qint64 complaints = 0, good = 0;
    qint64 lastRating = -1; // the rating that counted it last: once per rating
};

} // namespace

struct Analyser::Tallies {
    bool graded = false;
    QHash<qint64, MonthCounts> months;
    qint64 firstMonth = 0, lastMonth = -1;
    qint64 undated = 0;
    QHash<QString, VariantCounts> variants; // by the text as the page writes it
    qint64 neutralBad = 0, good = 0, ungraded = 0;
    TermFinder finder;
    QList<TermUnit> found;
    // The units met, each once, by id: their text and how often they were written.
    QHash<QStringView, quint32> unitIds; // views into unitTexts
    std::vector<QString> unitTexts;
    std::vector<qint64> unitCounts;
    qint64 unitTotal = 0;
    // How often two units were written together, by pairKey.
    QHash<quint64, qint64> pairCounts;
    // Every rating's units in list order, by id, and where each rating's units end and its
    // grade: terms are read once the phrases are known.
    std::vector<quint32> units;
    std::vector<qsizetype> unitsEnd;
    std::vector<Grade> grades;

    void countMonth(const Rating& r);
    void countUnits(const Rating& r);
    QList<VariantCounts> variantList() const;
    QList<TermCounts> termList(qint64 complaints) const;
};

void Analyser::Tallies::countMonth(const Rating& r) {
    if (!r.date.isValid()) {
        ++undated;
        return;
    }
    const qint64 month = monthNumber(r.date);
    firstMonth = lastMonth < firstMonth ? month : std::min(firstMonth, month);
    lastMonth = std::max(lastMonth, month);
    MonthCounts& counts = months[month];
    switch (r.grade) {
    case Grade::Good:
        ++counts.good;
        break;
    case Grade::Neutral:
        ++counts.neutral;
        break;
    case Grade::Bad:
        ++counts.bad;
        break;
    case Grade::None:
        ++counts.unclassified;
        break;
    }
}

void Analyser::Tallies::countUnits(const Rating& r) {
    found.clear();
    finder.appendUnits(r.comment, found);
    finder.appendUnits(r.followUp, found);
    quint32 before = 0;
    for (const TermUnit& unit : std::as_const(found)) {
        auto id = unitIds.find(unit.text);
        if (id == unitIds.end()) {
            unitTexts.push_back(unit.text.toString());
            unitCounts.push_back(0);
            id = unitIds.insert(QStringView(unitTexts.back()), quint32(unitTexts.size() - 1));
        }
        ++unitCounts[*id];
        ++unitTotal;
        if (unit.joined)
            ++pairCounts[pairKey(before, *id)];
        units.push_back(unit.joined ? *id | kJoined : *id);
        before = *id;
    }
    unitsEnd.push_back(qsizetype(units.size()));
    grades.push_back(r.grade);
}

QList<VariantCounts> Analyser::Tallies::variantList() const {
    // Texts that differ only in "&nbsp;" are one variant on the screen.
    QHash<QString, VariantCounts> byShown;
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        const QString shown = shownVariant(it.key());
        VariantCounts& counts = byShown[shown];
        counts.variant = shown;
        counts.count += it->count;
        counts.neutralBad += it->neutralBad;
    }
    QList<VariantCounts> all = byShown.values();
    std::sort(all.begin(), all.end(), [](const VariantCounts& a, const VariantCounts& b) {
        return a.count != b.count ? a.count > b.count : a.variant < b.variant;
    });
    if (all.size() <= kShownVariants)
        return all;
    VariantCounts rest{otherVariants(), 0, 0, std::nullopt};
    for (qsizetype i = kShownVariants; i < all.size(); ++i) {
        rest.count += all[i].count;
        rest.neutralBad += all[i].neutralBad;
    }
    all.resize(kShownVariants);
    all.append(rest);
    return all;
}

QList<TermCounts> Analyser::Tallies::termList(qint64 complaints) const {
    // The pairs kept as phrases get term ids after the units'. The word break cuts the same
    // characters apart in one comment and not in another: a phrase reading as a unit, or as
    // another pair, is that one term.
    QHash<quint64, quint32> phraseIds;
    std::vector<quint64> phrases;
    QHash<QString, quint32> phraseTexts;
    for (auto it = pairCounts.cbegin(); it != pairCounts.cend(); ++it) {
        const auto left = quint32(it.key() >> 32);
        const auto right = quint32(it.key());
        if (!isPhrase(*it, unitCounts[left], unitCounts[right], unitTotal))
            continue;
        const QString text = unitTexts[left] + unitTexts[right];
        if (const auto unit = unitIds.constFind(QStringView(text)); unit != unitIds.cend()) {
            phraseIds.insert(it.key(), *unit);
            continue;
        }
        const auto known = phraseTexts.constFind(text);
        const quint32 id =
            known != phraseTexts.cend() ? *known : quint32(unitTexts.size() + phrases.size());
        if (known == phraseTexts.cend()) {
            phraseTexts.insert(text, id);
            phrases.push_back(it.key());
        }
        phraseIds.insert(it.key(), id);
    }
    const auto termText = [&](quint32 term) -> QString {
        if (term < unitTexts.size())
            return unitTexts[term];
        const quint64 pair = phrases[term - unitTexts.size()];
        return unitTexts[quint32(pair >> 32)] + unitTexts[quint32(pair)];
    };
    // Once a rating has a grade, the ungraded ones are no complaints; where none has, every
    // rating is taken as a complaint would be.
    const auto counts = [this](Grade grade) {
        return graded ? grade != Grade::None : grade == Grade::None;
    };
    // Calls `take` with each term of a rating in order: a unit that is a term alone, and a
    // phrase where it and the unit after it make one.
    const auto forEachTerm = [&](qsizetype rating, auto&& take) {
        const qsizetype end = unitsEnd[size_t(rating)];
        for (qsizetype at = rating == 0 ? 0 : unitsEnd[size_t(rating - 1)]; at < end; ++at) {
            const quint32 unit = units[size_t(at)] & ~kJoined;
            if (TermUnit{unitTexts[unit]}.isTerm())
                take(unit);
            if (at + 1 < end && units[size_t(at + 1)] & kJoined) {
                const auto phrase =
                    phraseIds.constFind(pairKey(unit, units[size_t(at + 1)] & ~kJoined));
                if (phrase != phraseIds.cend())
                    take(*phrase);
            }
        }
    };

    std::vector<TermTally> tallies(unitTexts.size() + phrases.size());
    for (qsizetype rating = 0; rating < qsizetype(grades.size()); ++rating) {
        const Grade grade = grades[size_t(rating)];
        if (!counts(grade))
            continue;
        forEachTerm(rating, [&](quint32 term) {
            TermTally& tally = tallies[term];
            if (tally.lastRating == rating)
                return;
            tally.lastRating = rating;
            ++(grade == Grade::Good ? tally.good : tally.complaints);
        });
    }
    // 拍大 is left to 拍大一码 where nearly every rating says them together.
    const auto used = [&tallies](quint32 term) {
        return tallies[term].complaints + tallies[term].good;
    };
    std::vector<qint64> inPhrase(unitTexts.size());
    for (quint32 at = 0; at < phrases.size(); ++at) {
        const quint32 phrase = quint32(unitTexts.size()) + at;
        for (const quint32 unit : {quint32(phrases[at] >> 32), quint32(phrases[at])})
            inPhrase[unit] = std::max(inPhrase[unit], used(phrase));
    }
    const auto leftToPhrase = [&](quint32 term) {
        return term < inPhrase.size() && isLeftToPhrase(used(term), inPhrase[term]);
    };

    // A larger share of the complaints than of the 好评: t.complaints / complaints >
    // t.good / good, with no 好评 at all as a share of none.
    struct Listed {
        quint32 term;
        QString text;
    };
    std::vector<Listed> listed;
    for (quint32 term = 0; term < tallies.size(); ++term) {
        const TermTally& t = tallies[term];
        if (t.complaints > 0 && (good == 0 || t.complaints * good > t.good * complaints) &&
            !leftToPhrase(term))
            listed.push_back({term, termText(term)});
    }
    const auto before = [&tallies](const Listed& a, const Listed& b) {
        const TermTally& ta = tallies[a.term];
        const TermTally& tb = tallies[b.term];
        if (ta.complaints != tb.complaints)
            return ta.complaints > tb.complaints;
        if (ta.good != tb.good)
            return ta.good < tb.good;
        return a.text < b.text;
    };
    const auto end = listed.begin() + std::min<qsizetype>(qsizetype(listed.size()), kListedTerms);
    std::partial_sort(listed.begin(), end, listed.end(), before);
    listed.erase(end, listed.end());

    // Where the listed terms' complaints stand: a second reading, for these terms alone.
    QHash<quint32, qsizetype> rows;
    QList<TermCounts> out;
    for (const Listed& l : listed) {
        rows.insert(l.term, out.size());
        const TermTally& t = tallies[l.term];
        out.append({l.text, t.complaints, t.good, {}, std::nullopt});
    }
    for (TermTally& t : tallies)
        t.lastRating = -1;
    for (qsizetype rating = 0; rating < qsizetype(grades.size()); ++rating) {
        const Grade grade = grades[size_t(rating)];
        if (!counts(grade) || grade == Grade::Good)
            continue;
        forEachTerm(rating, [&](quint32 term) {
            const auto row = rows.constFind(term);
            if (row == rows.cend() || tallies[term].lastRating == rating)
                return;
            tallies[term].lastRating = rating;
            out[*row].ratings.append(rating);
        });
    }
    return out;
}

Analyser::Analyser() : tallies_(std::make_unique<Tallies>()) {}

Analyser::~Analyser() = default;

void Analyser::add(const Rating& r) {
    Tallies& t = *tallies_;
    t.graded = t.graded || r.grade != Grade::None;
    t.countMonth(r);
    VariantCounts& variant = t.variants[r.variant];
    ++variant.count;
    if (isNeutralOrBad(r.grade))
        ++variant.neutralBad;
    switch (r.grade) {
    case Grade::Good:
        ++t.good;
        break;
    case Grade::Neutral:
    case Grade::Bad:
        ++t.neutralBad;
        break;
    case Grade::None:
        ++t.ungraded;
        break;
    }
    t.countUnits(r);
}

Analysis Analyser::result() const {
    const Tallies& t = *tallies_;
    Analysis out;
    out.graded = t.graded;
    out.undated = t.undated;
    for (qint64 month = t.firstMonth; month <= t.lastMonth; ++month) {
        MonthCounts counts = t.months.value(month);
        counts.month = firstDayOf(month);
        out.months.append(counts);
    }
    out.variants = t.variantList();
    // Where no rating has a grade, every rating is taken as a complaint would be.
    out.complaints = t.graded ? t.neutralBad : t.ungraded;
    out.good = t.good;
    out.terms = t.termList(out.complaints);
    // The figures beside the counts. Where no rating has a grade they would tell nothing: none.
    if (out.graded) {
        for (MonthCounts& m : out.months)
            m.neutralBadShare = neutralBadShare(m);
        for (VariantCounts& v : out.variants)
            v.neutralBadShare = neutralBadShare(v);
        for (TermCounts& term : out.terms)
            term.shareRatio = shareRatio(term, out.complaints, out.good);
        out.goodRate = goodRate(out.good, out.complaints);
    }
    return out;
}

QString otherVariants() {
    return QStringLiteral("其他");
}

Analysis analyse(const QList<Rating>& ratings) {
    Analyser analyser;
    for (const Rating& r : ratings)
        analyser.add(r);
    return analyser.result();
}

} // namespace analysis
