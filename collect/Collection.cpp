#include "collect/Collection.h"

#include "collect/Summary.h"

namespace {

// Two pages list the same ratings: the same buyers, comments and grades in the same order.
bool sameRatings(const Rating* a, const Rating* b, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        if (a[i].grade != b[i].grade || a[i].nickname != b[i].nickname ||
            a[i].comment != b[i].comment)
            return false;
    }
    return true;
}

} // namespace

bool Collection::isLastPageAgain(const QList<Rating>& ratings) const {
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
    if (ratings.isEmpty())
        return {};
    // The marketplace answering past its end gives the page before again.
    if (isLastPageAgain(ratings))
        return {0, true};
    lastPageFrom_ = ratings_.size();
    lastPageCount_ = ratings.size();
    clearedLastPage_.clear();

    const qsizetype base = ratings_.size();
    const qsizetype added = ratings.size();
    Rating* const pageRatings = ratings.data();
    for (qsizetype i = 0; i < added; ++i) {
        Rating& r = pageRatings[i];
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
        r.page = page;
        if (listAnonymous || !isAnonymous(r))
            listed_.append(base + i);
    }
    // The first page's list is taken whole; a later one's ratings are moved behind.
    if (ratings_.isEmpty())
        ratings_ = std::move(ratings);
    else
        ratings_.append(std::move(ratings));
    records_ += added;
    if (firstPage_ == 0)
        firstPage_ = page;
    lastPage_ = page;
    return {added, false};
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

void Collection::clearList() {
    // A run that goes on still knows the page it read last.
    if (clearedLastPage_.isEmpty())
        clearedLastPage_ = ratings_.mid(lastPageFrom_, lastPageCount_);
    lastPageFrom_ = 0;
    ratings_.clear();
    listed_.clear();
}
