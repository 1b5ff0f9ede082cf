// An item's stored ratings made into a collection, for the window's list and the collector's
// output alike.
#pragma once

#include "collect/Collection.h"
#include "library/Library.h"

// Puts `stored` into the emptied `collection` as the library orders them: the ratings of its
// latest run on top.
void fillWithStored(Collection& collection, const Library::StoredRatings& stored,
                    bool listAnonymous);
