#include "app/StoredCollection.h"

void fillWithStored(Collection& collection, const Library::StoredRatings& stored,
                    bool listAnonymous) {
    collection.clear();
    collection.setItem(stored.item);
    // The library gives them top first; they are added in page order.
    QList<Rating> pageOrder(stored.ratings.crbegin(), stored.ratings.crend());
    collection.addStored(std::move(pageOrder), listAnonymous);
    collection.setLastPageReached(stored.whole);
}
