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

void countMonths(const QList<Rating>& ratings, Analysis& out) {
    qint64 first = 0, last = -1;
    for (const Rating& r : ratings) {
        if (!r.date.isValid()) {
            ++out.undated;
            continue;
        }
        const qint64 month = monthNumber(r.date);
        first = last < first ? month : std::min(first, month);
        last = std::max(last, month);
    }
    if (last < first)
        return;
    out.months.resize(last - first + 1);
    for (qint64 month = first; month <= last; ++month)
        out.months[month - first].month = firstDayOf(month);
    for (const Rating& r : ratings) {
        if (!r.date.isValid())
            continue;
        MonthCounts& counts = out.months[monthNumber(r.date) - first];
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
}

void countVariants(const QList<Rating>& ratings, Analysis& out) {
    QHash<QString, VariantCounts> byText;
    for (const Rating& r : ratings) {
        VariantCounts& counts = byText[r.variant];
        ++counts.count;
        if (isNeutralOrBad(r.grade))
            ++counts.neutralBad;
    }
    // Texts that differ only in "&nbsp;" are one variant on the screen.
    QHash<QString, VariantCounts> byShown;
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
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
    if (all.size() <= kShownVariants) {
        out.variants = std::move(all);
        return;
    }
    VariantCounts rest{otherVariants(), 0, 0, std::nullopt};
    for (qsizetype i = kShownVariants; i < all.size(); ++i) {
        rest.count += all[i].count;
        rest.neutralBad += all[i].neutralBad;
    }
    all.resize(kShownVariants);
    all.append(rest);
    out.variants = std::move(all);
}

struct TermTally {
    QStringView term;
    qint64 complaints = 0, good = 0;
    qsizetype lastRating = -1; // the rating that counted it last: once per rating
    QList<qsizetype> ratings;
};

void countTerms(const QList<Rating>& ratings, Analysis& out) {
    // Where no rating has a grade, every rating is taken as a complaint would be.
    const auto isComplaint = [&](Grade grade) { return !out.graded || isNeutralOrBad(grade); };
    QHash<QStringView, qsizetype> places;
    std::vector<TermTally> tallies;
    qint64 complaints = 0, good = 0;
    TermFinder finder;
    QList<QStringView> found;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const Rating& r = ratings[i];
        const bool complaint = isComplaint(r.grade);
        if (!complaint && r.grade != Grade::Good)
            continue;
        ++(complaint ? complaints : good);
        found.clear();
        finder.appendTerms(r.comment, found);
        finder.appendTerms(r.followUp, found);
        for (const QStringView term : std::as_const(found)) {
            auto place = places.find(term);
            if (place == places.end()) {
                place = places.insert(term, qsizetype(tallies.size()));
                tallies.emplace_back().term = term;
            }
            TermTally& tally = tallies[*place];
            if (tally.lastRating == i)
                continue;
            tally.lastRating = i;
            if (complaint) {
                ++tally.complaints;
                tally.ratings.append(i);
            } else {
                ++tally.good;
            }
        }
    }
    out.complaints = complaints;
    out.good = good;
    // A larger share of the complaints than of the 好评: t.complaints / complaints >
    // t.good / good, with no 好评 at all as a share of none.
    std::vector<TermTally*> listed;
    for (TermTally& t : tallies) {
        if (t.complaints > 0 && (good == 0 || t.complaints * good > t.good * complaints))
            listed.push_back(&t);
    }
    const auto before = [](const TermTally* a, const TermTally* b) {
        if (a->complaints != b->complaints)
            return a->complaints > b->complaints;
        if (a->good != b->good)
            return a->good < b->good;
        return a->term < b->term;
    };
    const auto end = listed.begin() + std::min<qsizetype>(qsizetype(listed.size()), kListedTerms);
    std::partial_sort(listed.begin(), end, listed.end(), before);
    for (auto it = listed.begin(); it != end; ++it) {
        TermTally& t = **it;
        out.terms.append(
            {t.term.toString(), t.complaints, t.good, std::move(t.ratings), std::nullopt});
    }
}

// The figures beside the counts. Where no rating has a grade they would tell nothing: none.
void addShares(Analysis& out) {
    if (!out.graded)
        return;
    for (MonthCounts& m : out.months)
        m.neutralBadShare = neutralBadShare(m);
    for (VariantCounts& v : out.variants)
        v.neutralBadShare = neutralBadShare(v);
    for (TermCounts& t : out.terms)
        t.shareRatio = shareRatio(t, out.complaints, out.good);
    out.goodRate = goodRate(out.good, out.complaints);
}

} // namespace

QString otherVariants() {
    return QStringLiteral("其他");
}

Analysis analyse(const QList<Rating>& ratings) {
    Analysis out;
    out.graded = std::any_of(ratings.cbegin(), ratings.cend(),
                             [](const Rating& r) { return r.grade != Grade::None; });
    countMonths(ratings, out);
    countVariants(ratings, out);
    countTerms(ratings, out);
    addShares(out);
    return out;
}

} // namespace analysis
