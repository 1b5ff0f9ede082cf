/*
 * Turns the ratings and counts the library holds of a watched item into alerts by three
 * independent rules. goodRateDrop judges its counts now and before through hasGoodRateDrop, and
 * both take the same newest window from newestGraded.
 */
#include "watch/Alerts.h"

#include "analysis/Terms.h"
#include "core/Rates.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace watch {

namespace {

// Neutral and bad grades both count as complaints; Good and None never do.
bool isComplaint(Grade grade) {
    return grade == Grade::Neutral || grade == Grade::Bad;
}

// The newest NewestGraded graded ratings, newest first; fewer where there are not so many.
QList<const StoredRating*> newestGraded(const GradedRatings& graded) {
    // The list holds pointers into graded.newest, so it is only valid while `graded` lives.
    // Ungraded ratings are skipped and do not use up a slot.
    QList<const StoredRating*> newest;
    for (const StoredRating& r : graded.newest) {
        if (newest.size() == NewestGraded)
            break;
        if (r.rating.grade != Grade::None)
            newest.append(&r);
    }
    return newest;
}

} // namespace

std::optional<Alert> newComplaints(const QList<StoredRating>& fresh) {
    Alert alert{Alert::Kind::NewComplaints, {}, {}};
    for (const StoredRating& r : fresh)
        if (isComplaint(r.rating.grade))
            alert.ratings.append(r.key);
    if (alert.ratings.isEmpty())
        return std::nullopt;
    return alert;
}

bool hasGoodRateDrop(const GradedRatings& graded) {
    const QList<const StoredRating*> newest = newestGraded(graded);
    // With too few graded overall, or fewer than NewestGraded graded among the newest, no drop is
    // judged.
    if (graded.graded < LeastGraded || newest.size() < NewestGraded)
        return false;
    const qint64 newestGood = std::count_if(newest.cbegin(), newest.cend(), [](const auto* r) {
        return r->rating.grade == Grade::Good;
    });
    // The second argument counts the graded ratings that are not good. For example, 900 tenths
    // overall against 15 good of 20 newest (750) is a drop of 150, so the result is true.
    const std::optional<qint64> overall = goodRate(graded.good, graded.graded - graded.good);
    const std::optional<qint64> ofNewest = goodRate(newestGood, NewestGraded - newestGood);
    return overall && ofNewest && *overall - *ofNewest >= DropTenths;
}

std::optional<Alert> goodRateDrop(const GradedRatings& now, const GradedRatings& before) {
    // An alert is raised only when the check turns no drop into a drop, so a lasting drop is not
    // told again.
    if (!hasGoodRateDrop(now) || hasGoodRateDrop(before))
        return std::nullopt;
    Alert alert{Alert::Kind::GoodRateDrop, {}, {}};
    for (const StoredRating* r : newestGraded(now))
        if (isComplaint(r->rating.grade))
            alert.ratings.append(r->key);
    return alert;
}

QList<Alert> recurringTerms(const QList<StoredRating>& complaints, const QStringList& alertedTerms,
                            const QDateTime& now, analysis::TermFinder& finder) {
    const QDateTime since = now.addSecs(-std::chrono::seconds(RecentWindow).count());
    QHash<QString, QStringList> ratingsOf; // each term's complaints, each once
    QList<QStringView> terms;
    QSet<QStringView> counted;
    for (const StoredRating& r : complaints) {
        if (!isComplaint(r.rating.grade) || r.firstSeen < since)
            continue;
        terms.clear();
        // Both sets are reset for each rating, so a term found in both the comment and the
        // follow-up adds that rating once.
        counted.clear();
        finder.appendTerms(r.rating.comment, terms);
        finder.appendTerms(r.rating.followUp, terms);
        for (const QStringView term : std::as_const(terms)) {
            if (counted.contains(term))
                continue;
            counted.insert(term);
            // The key is an owned copy of the view, so it outlives the clearing of `terms`.
            ratingsOf[term.toString()].append(r.key);
        }
    }
    QList<Alert> alerts;
    for (auto it = ratingsOf.cbegin(); it != ratingsOf.cend(); ++it)
        if (it->size() >= RecurringComplaints && !alertedTerms.contains(it.key()))
            alerts.append({Alert::Kind::RecurringTerm, it.key(), *it});
    // QHash iteration order is unspecified, so sorting by count and then by text gives a fixed
    // order.
    std::sort(alerts.begin(), alerts.end(), [](const Alert& a, const Alert& b) {
        if (a.ratings.size() != b.ratings.size())
            return a.ratings.size() > b.ratings.size();
        return a.term < b.term;
    });
    return alerts;
}

} // namespace watch
