// Reading an item and its stored ratings back, through whichever connection the caller holds.
#pragma once

#include "library/Library.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace library {

// An item's row in the items table, and the item as stored there.
struct ItemRow {
    qint64 id = 0;
    Item item;
};

// Finds the item's row through `query`: none where the file does not hold the item or the query
// fails, which query.lastError() tells apart.
std::optional<ItemRow> findItem(QSqlQuery& query, Market market, const QString& itemId);

// The item with its ratings in the window's list order, read in one snapshot; none where the
// library does not hold it or the read fails.
std::optional<Library::StoredRatings> readItem(QSqlDatabase db, Market market,
                                               const QString& itemId);

} // namespace library
