#include "app/StoredCollection.h"

#include <algorithm>

void fillWithStored(Collection& collection, const Library::StoredRatings& stored,
                    bool listAnonymous, StoredOrder order) {
    collection.clear();
    collection.setItem(stored.item);
    // The library gives them top first; they are added bottom first.
    QList<Rating> ratings(stored.ratings.crbegin(), stored.ratings.crend());
    if (order == StoredOrder::ByPage)
        std::stable_sort(ratings.begin(), ratings.end(),
                         [](const Rating& a, const Rating& b) { return a.page < b.page; });
    collection.addStored(std::move(ratings), listAnonymous);
    collection.setLastPageReached(stored.whole);
}
