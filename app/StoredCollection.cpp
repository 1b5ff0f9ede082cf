/*
 * Fills a cleared collection with stored ratings: it gets the item before the ratings, and is
 * marked as having reached the last page only when the list is whole.
 */
#include "app/StoredCollection.h"

void fillWithStored(Collection& collection, const Item& item, const QList<Rating>& bottomFirst,
                    bool whole, bool listAnonymous) {
    collection.clear();
    collection.setItem(item);
    collection.addStored(bottomFirst, listAnonymous);
    collection.setLastPageReached(whole);
}

void fillWithTop(Collection& collection, const Library::StoredHead& head, bool listAnonymous) {
    // The head's top rows are copied in reverse so they reach fillWithStored() bottom first.
    fillWithStored(collection, head.item, QList<Rating>(head.top.crbegin(), head.top.crend()),
                   head.whole, listAnonymous);
}
