// Reading any page as a JSON rating list: a list read must give rows that agree with it.
#include "collect/Collection.h"
#include "collect/RatingForms.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = fuzzText(data, size);
    // A fixed run date keeps each input read the same way from one run to the next.
    const ratingforms::JsonPage read = ratingforms::readJsonList(page, QDate(2026, 12, 31));
    // A page read as anything other than a list must carry no ratings.
    if (read.kind != ratingforms::JsonPage::Kind::List) {
        if (!read.list.ratings.isEmpty())
            std::abort();
        return 0;
    }
    const QList<Rating>& ratings = read.list.ratings;
    // A list may come back empty only when it is marked as the last page.
    if (ratings.isEmpty() && read.list.lastPage != ratingforms::LastPage::Yes)
        std::abort();
    Collection collection;
    collection.addPage(1, ratings, false);
    // Each rating must become exactly one record, while the grade counts and the rows may fall
    // short of the number of ratings but never exceed it.
    if (collection.records() != ratings.size() ||
        collection.good() + collection.neutral() + collection.bad() > ratings.size() ||
        collection.rowCount() > ratings.size())
        std::abort();
    for (qsizetype row = 0; row < collection.rowCount(); ++row) {
        if (isAnonymous(collection.row(row)) || collection.rowNumber(row) < row + 1)
            std::abort();
    }
    return 0;
}
