// Reading an item and its stored ratings back, through whichever connection the caller holds.
#pragma once

#include "library/Library.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace library {

// Opens `db` on the file at `path` read-only, waiting `lockWait` for another program's lock;
// false, and closed, where it cannot be opened or is not of this program's version, which alone
// reads as the library expects.
bool openForReading(QSqlDatabase& db, const QString& path, std::chrono::milliseconds lockWait);

// The columns a rating is read from, each after `prefix`, as ratingFrom() takes them; a file of
// version 1 keeps no anonymity flag.
QString ratingColumns(bool anonymityKept = true, const QString& prefix = {});
// The rating of a row read with ratingColumns() from column `first` on.
Rating ratingFrom(const QSqlQuery& query, int first = 0);

// An item's row in the items table, and the item as stored there.
struct ItemRow {
    qint64 id = 0;
    Item item;
};

// Finds the item's row through `query`: none where the file does not hold the item or the query
// fails, which query.lastError() tells apart.
std::optional<ItemRow> findItem(QSqlQuery& query, Market market, const QString& itemId);

// The orders an item's ratings are read in, top first.
enum class RatingOrder {
    // The window's list: the latest run's last page on top; within a run, the pages from last
    // to first and each page's ratings from last to first.
    LatestRunOnTop,
    // One run over all the pages: the last page on top; a page's ratings in the order of the runs
    // that first saw them, as LatestRunOnTop has them.
    ByPage,
};

using From = Library::From;

using StoredCounts = Library::StoredCounts;

// An item's ratings read a row at a time, in one snapshot of the file: a page the writer
// commits meanwhile is in every read or in none. Nothing holds every rating at once.
class StoredReading {
public:
    // Begins the snapshot and finds the item.
    StoredReading(QSqlDatabase db, Market market, const QString& itemId);
    // Ends the snapshot.
    ~StoredReading();
    StoredReading(const StoredReading&) = delete;
    StoredReading& operator=(const StoredReading&) = delete;

    // Whether the library holds the item; failed() tells a failed read from an item not held.
    bool found() const { return found_.has_value(); }
    // Whether a read failed: the file could not be read.
    bool failed() const { return error_.isValid(); }
    const QSqlError& error() const { return error_; }
    const Item& item() const { return found_->item; }
    // Whether the runs saved every page from 1 to the item's last page; false where the read
    // failed.
    bool whole();
    // What SQL counts: the ratings and their pages from the index alone, or their grades and
    // the buyers who are not anonymous too, which reads every row.
    enum class Counting { PagesOnly, WithGrades };
    // None where the read failed.
    std::optional<StoredCounts> counts(Counting counting);
    // Gives `take` each rating in `order` from the top or the bottom, at most `limit` of them
    // where it is not negative; false where the read failed.
    bool forEachRating(RatingOrder order, From from, const std::function<void(Rating&)>& take,
                       qsizetype limit = -1);
    // Gives `take` each rating's nickname in page order, the bottom of ByPage first; false where
    // the read failed.
    bool forEachNickname(const std::function<void(const QString&)>& take);

private:
    QSqlDatabase db_;
    std::optional<ItemRow> found_;
    QSqlError error_;
    bool anonymityKept_ = false; // a file of version 1, not upgraded, keeps no anonymity flag
};

// The stored items, the one collected last first; none where the read fails.
QList<Library::StoredItem> readItems(const QSqlDatabase& db);

// The item with its ratings in the window's list order, read in one snapshot; none where the
// library does not hold it or the read fails.
std::optional<Library::StoredRatings> readItem(QSqlDatabase db, Market market,
                                               const QString& itemId);

} // namespace library
