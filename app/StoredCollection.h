// An item's stored ratings made into a collection as the window lists them: the latest run's
// ratings on top.
#pragma once

#include "collect/Collection.h"
#include "library/Library.h"

// Puts `bottomFirst`, every rating of `item` from the bottom of the list up, into the emptied
// `collection`.
void fillWithStored(Collection& collection, const Item& item, const QList<Rating>& bottomFirst,
                    bool whole, bool listAnonymous);

// Puts the top rows of `head` into the emptied `collection`: what is shown while the rest is
// read.
void fillWithTop(Collection& collection, const Library::StoredHead& head, bool listAnonymous);
