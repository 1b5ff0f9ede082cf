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

// A term's ratings, each counted once. Which of them are complaints is known only at the end:
// where no rating has a grade, every one is taken as a complaint would be.
struct TermTally {
    QString term;
    qint64 neutralBad = 0, good = 0, ungraded = 0;
    qint64 lastRating = -1; // the rating that counted it last: once per rating
    QList<qsizetype> neutralBadRatings, ungradedRatings;
};

} // namespace

struct Analyser::Tallies {
    qint64 added = 0;
    bool graded = false;
    QHash<qint64, MonthCounts> months;
    qint64 firstMonth = 0, lastMonth = -1;
    qint64 undated = 0;
    QHash<QString, VariantCounts> variants; // by the text as the page writes it
    qint64 neutralBad = 0, good = 0, ungraded = 0;
    QHash<QStringView, qsizetype> termPlaces; // views into the tallies' own terms
    std::vector<TermTally> terms;
    TermFinder finder;
    QList<QStringView> found;

    void countMonth(const Rating& r);
    void countTerms(const Rating& r);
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

void Analyser::Tallies::countTerms(const Rating& r) {
    // Once a rating has a grade, the ungraded ones are no complaints: their terms need no count.
    if (r.grade == Grade::None && graded)
        return;
    found.clear();
    finder.appendTerms(r.comment, found);
    finder.appendTerms(r.followUp, found);
    for (const QStringView term : std::as_const(found)) {
        auto place = termPlaces.find(term);
        if (place == termPlaces.end()) {
            TermTally& tally = terms.emplace_back();
            tally.term = term.toString();
            place = termPlaces.insert(QStringView(tally.term), qsizetype(terms.size() - 1));
        }
        TermTally& tally = terms[size_t(*place)];
        if (tally.lastRating == added)
            continue;
        tally.lastRating = added;
        if (r.grade == Grade::Good) {
            ++tally.good;
        } else if (r.grade == Grade::None) {
            ++tally.ungraded;
            tally.ungradedRatings.append(qsizetype(added));
        } else {
            ++tally.neutralBad;
            tally.neutralBadRatings.append(qsizetype(added));
        }
    }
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
    const auto complaintsOf = [this](const TermTally& t) {
        return graded ? t.neutralBad : t.ungraded;
    };
    // A larger share of the complaints than of the 好评: t.complaints / complaints >
    // t.good / good, with no 好评 at all as a share of none.
    std::vector<const TermTally*> listed;
    for (const TermTally& t : terms) {
        const qint64 c = complaintsOf(t);
        if (c > 0 && (good == 0 || c * good > t.good * complaints))
            listed.push_back(&t);
    }
    const auto before = [&complaintsOf](const TermTally* a, const TermTally* b) {
        if (complaintsOf(*a) != complaintsOf(*b))
            return complaintsOf(*a) > complaintsOf(*b);
        if (a->good != b->good)
            return a->good < b->good;
        return a->term < b->term;
    };
    const auto end = listed.begin() + std::min<qsizetype>(qsizetype(listed.size()), kListedTerms);
    std::partial_sort(listed.begin(), end, listed.end(), before);
    QList<TermCounts> out;
    for (auto it = listed.begin(); it != end; ++it) {
        const TermTally& t = **it;
        out.append({t.term, complaintsOf(t), t.good,
                    graded ? t.neutralBadRatings : t.ungradedRatings, std::nullopt});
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
    t.countTerms(r);
    ++t.added;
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
