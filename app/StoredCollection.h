// An item's stored ratings made into a collection, for the window's list and the collector's
// output alike.
#pragma once

#include "collect/Collection.h"
#include "library/Library.h"

// How stored ratings are listed: as the library orders them, the ratings its latest run first
// saw on top (the window's list); or in page order, as one run over all the pages would have
// (the collector's output).
enum class StoredOrder { LatestRunOnTop, ByPage };

// Puts `stored` into the emptied `collection`.
void fillWithStored(Collection& collection, const Library::StoredRatings& stored,
                    bool listAnonymous, StoredOrder order);
