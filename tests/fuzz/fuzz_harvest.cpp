// Harvesting any page: counts, numbering and names must agree with the record count.
#include "collect/Harvest.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = fuzzText(data, size);
    const qint64 records = harvest::countRecords(page);
    harvest::Pieces pieces;
    const harvest::Outcome out = harvest::harvestPage(page, records, pieces);
    if (out.rows.size() != records || out.good + out.neutral + out.bad > records ||
        out.buyerNames.count(u"\r\n") < records)
        std::abort();
    for (qsizetype i = 0; i < out.rows.size(); ++i) {
        if (out.rows[i].text() != QString::number(i + 1))
            std::abort();
    }
    for (QChar c : out.rows.isEmpty() ? QString() : out.rows.front().SubItems(ResultList::yhm)) {
        if (c == u'"')
            std::abort();
    }
    return 0;
}
