/*
 * Keeps one item's ratings as pages arrive. addPage drops ratings whose ids were seen before and
 * refuses a repeat of the last page; addStored takes stored ratings as they are. Both go through
 * append, which counts grades, gathers nicknames and records which places in ratings_ are listed.
 * Rows are read from the end of listed_, so the newest rating is row 0. clearList drops the
 * ratings but keeps a copy of the last page for the repeat check.
 */
#include "collect/Collection.h"

#include "collect/Summary.h"

#include <algorithm>

namespace {

// One rating twice: the same id, or without ids the same buyer, words, grade, variant and date.
// Pages of default ratings by anonymous buyers look alike while they hold others.
bool sameRating(const Rating& a, const Rating& b) {
    // An id on either side decides alone, so a rating with an id never equals one without. Two
    // id-less ratings are compared field by field.
    if (!a.id.isEmpty() || !b.id.isEmpty())
        return a.id == b.id;
    return a.grade == b.grade && a.nickname == b.nickname && a.comment == b.comment &&
           a.dateText == b.dateText && a.variant == b.variant;
}

// Two pages list the same ratings in the same order.
bool sameRatings(const Rating* a, const Rating* b, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        if (!sameRating(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace

bool Collection::isLastPageAgain(const QList<Rating>& ratings) const {
    // A repeat must have the same length. On the first page lastPageCount_ is 0 and the page is
    // non-empty, so it never matches.
    if (ratings.size() != lastPageCount_)
        return false;
    const Rating* last = clearedLastPage_.isEmpty() ? ratings_.constData() + lastPageFrom_
                                                    : clearedLastPage_.constData();
    return sameRatings(ratings.constData(), last, lastPageCount_);
}

Collection::Added Collection::addPage(qint64 page, QList<Rating> ratings, bool listAnonymous) {
    // The marketplace shifts its pages while new ratings arrive: one already listed goes.
    if (!ids_.isEmpty())
        ratings.removeIf(
            [this](const Rating& r) { return !r.id.isEmpty() && ids_.contains(r.id); });
    // Every rating was already known, or the page was empty: nothing is added and no repeat is
    // claimed, so the caller gets {0, false}.
    if (ratings.isEmpty())
        return {};
    // The marketplace answering past its end gives the page before again.
    if (isLastPageAgain(ratings))
        return {0, true};
    // New-marks belong to the rows on top, and a page put above them drops them.
    forgetNew();
    lastPageFrom_ = ratings_.size();
    lastPageCount_ = ratings.size();
    clearedLastPage_.clear();
    for (Rating& r : ratings)
        r.page = page;
    const qsizetype added = ratings.size();
    append(std::move(ratings), listAnonymous);
    // firstPage_ is set by the first page added and is not lowered by later ones. lastPage_ simply
    // follows the page added last.
    if (firstPage_ == 0)
        firstPage_ = page;
    lastPage_ = page;
    return {added, false};
}

void Collection::addStored(QList<Rating> ratings, bool listAnonymous) {
    forgetNew();
    for (const Rating& r : std::as_const(ratings)) {
        // Stored ratings may come in any page order, so the range is widened. Pages 3, 1 and 2
        // give firstPage_ 1 and lastPage_ 3, with 0 meaning none yet.
        firstPage_ = firstPage_ == 0 ? r.page : std::min(firstPage_, r.page);
        lastPage_ = std::max(lastPage_, r.page);
    }
    append(std::move(ratings), listAnonymous);
}

void Collection::append(QList<Rating> ratings, bool listAnonymous) {
    const qsizetype base = ratings_.size();
    const qsizetype added = ratings.size();
    for (qsizetype i = 0; i < added; ++i) {
        // Read without a copy of a list shared with the caller.
        const Rating& r = ratings.at(i);
        if (!r.id.isEmpty())
            ids_.insert(r.id);
        buyerNames_.append(u"\r\n").append(r.nickname);
        switch (r.grade) {
        case Grade::Good:
            ++good_;
            break;
        case Grade::Neutral:
            ++neutral_;
            break;
        case Grade::Bad:
            ++bad_;
            break;
        case Grade::None:
            break;
        }
        // listed_ holds places in ratings_. With base 40, the third rating of this batch is listed
        // as 42.
        if (listAnonymous || !isAnonymous(r))
            listed_.append(base + i);
        else
            ++unlisted_;
    }
    // The first page's list is taken whole; a later one's ratings are moved behind.
    if (ratings_.isEmpty())
        ratings_ = std::move(ratings);
    else
        ratings_.append(std::move(ratings));
    records_ += added;
    Q_EMIT ratingsAdded();
}

QList<Rating> Collection::lastPageAdded() const {
    if (!clearedLastPage_.isEmpty())
        return clearedLastPage_;
    return ratings_.mid(lastPageFrom_, lastPageCount_);
}

std::optional<QString> Collection::advice() const {
    if (!isWhole())
        return std::nullopt;
    return buyingAdvice(good_, neutral_, bad_);
}

void Collection::swapWith(Collection& filled) {
    std::swap(item_, filled.item_);
    std::swap(ratings_, filled.ratings_);
    std::swap(listed_, filled.listed_);
    std::swap(ids_, filled.ids_);
    std::swap(lastPageFrom_, filled.lastPageFrom_);
    std::swap(lastPageCount_, filled.lastPageCount_);
    std::swap(clearedLastPage_, filled.clearedLastPage_);
    std::swap(buyerNames_, filled.buyerNames_);
    std::swap(records_, filled.records_);
    std::swap(good_, filled.good_);
    std::swap(neutral_, filled.neutral_);
    std::swap(bad_, filled.bad_);
    std::swap(unlisted_, filled.unlisted_);
    std::swap(firstPage_, filled.firstPage_);
    std::swap(lastPage_, filled.lastPage_);
    std::swap(resumePage_, filled.resumePage_);
    std::swap(lastPageReached_, filled.lastPageReached_);
    std::swap(newIds_, filled.newIds_);
    std::swap(newOnTop_, filled.newOnTop_);
    // Both signals go out from this object only; filled, which now holds the old ratings, stays
    // silent.
    Q_EMIT listReset();
    Q_EMIT newMarked();
}

void Collection::markNew(QSet<QString> ids) {
    // Without this, id-less rows would match the empty id and show as new.
    ids.remove(QString());
    newIds_ = std::move(ids);
    newOnTop_ = 0;
    // Rows run from the newest down, so this counts the unbroken run of new rows at the top and
    // stops at the first old one.
    while (newOnTop_ < rowCount() && isNew(newOnTop_))
        ++newOnTop_;
    Q_EMIT newMarked();
}

void Collection::forgetNew() {
    if (newIds_.isEmpty())
        return;
    newIds_.clear();
    newOnTop_ = 0;
    Q_EMIT newMarked();
}

void Collection::clearList() {
    forgetNew();
    // A run that goes on still knows the page it read last.
    if (clearedLastPage_.isEmpty())
        clearedLastPage_ = ratings_.mid(lastPageFrom_, lastPageCount_);
    lastPageFrom_ = 0;
    ratings_.clear();
    listed_.clear();
    unlisted_ = 0;
    Q_EMIT listReset();
}

void Collection::clear() {
    forgetNew();
    item_ = Item{};
    ratings_.clear();
    listed_.clear();
    ids_.clear();
    lastPageFrom_ = lastPageCount_ = 0;
    clearedLastPage_.clear();
    buyerNames_.clear();
    records_ = good_ = neutral_ = bad_ = unlisted_ = 0;
    firstPage_ = lastPage_ = resumePage_ = 0;
    lastPageReached_ = false;
    Q_EMIT listReset();
}
