// Reading an item's stored ratings back, through whichever connection the caller holds.
#pragma once

#include "library/Library.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace library {

// The item with its ratings in the window's list order, read in one snapshot; none where the
// library does not hold it or the read fails.
std::optional<Library::StoredRatings> readItem(QSqlDatabase db, Market market,
                                               const QString& itemId);

} // namespace library
