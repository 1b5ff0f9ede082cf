// Harvesting any page into a collection: counts, numbering and names must agree with the
// record count, and leaving anonymous rows out of the list must equal removing them afterwards.
#include "collect/Collection.h"
#include "collect/Harvest.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = fuzzText(data, size);
    const harvest::Delimiters found = harvest::findDelimiters(page);
    // One record per nickname delimiter found; harvestPage must return exactly that many ratings.
    const qint64 records = qint64(found.nick.size());
    const QList<Rating> ratings = harvest::harvestPage(page, found, records, QDate(2026, 12, 31));
    if (ratings.size() != records)
        std::abort();
    for (const Rating& r : ratings) {
        // A nickname must hold no quote character, and a rating with a valid date must have date
        // text.
        if (r.nickname.contains(u'"') || (r.date.isValid() && r.dateText.isEmpty()))
            std::abort();
    }
    Collection all;
    Collection listed;
    all.addPage(1, ratings, true);
    listed.addPage(1, ratings, false);
    // Each record adds at least one CRLF to the buyer names. The grade counts never exceed the
    // records. Listing with false changes neither the names nor the counts.
    if (all.rowCount() != records || all.good() + all.neutral() + all.bad() > records ||
        all.buyerNames().count(u"\r\n") < records || listed.buyerNames() != all.buyerNames() ||
        listed.good() != all.good() || listed.records() != all.records())
        std::abort();
    // `at` walks the listed collection in step with `all`. Each row that is not anonymous must
    // come next there, with the same row number and comment.
    qsizetype at = 0;
    for (qsizetype row = 0; row < all.rowCount(); ++row) {
        if (all.rowNumber(row) != row + 1)
            std::abort();
        if (isAnonymous(all.row(row)))
            continue;
        if (at >= listed.rowCount() || listed.rowNumber(at) != row + 1 ||
            listed.row(at).comment != all.row(row).comment)
            std::abort();
        ++at;
    }
    // A listed row left over here would be one that `all` never had.
    if (at != listed.rowCount())
        std::abort();
    return 0;
}
