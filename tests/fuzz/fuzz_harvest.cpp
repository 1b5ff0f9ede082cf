// Harvesting any page: counts, numbering and names must agree with the record count, and
// dropping anonymous rows while harvesting must equal removing them afterwards.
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
        if (out.rows[i].number() != QString::number(i + 1))
            std::abort();
    }
    for (QChar c : out.rows.isEmpty() ? QString() : out.rows.front().cell(ResultList::Nickname)) {
        if (c == u'"')
            std::abort();
    }

    harvest::Pieces droppedPieces;
    const harvest::Outcome dropped =
        harvest::harvestPage(page, records, droppedPieces, harvest::Anonymous::Drop);
    QList<ResultRow> kept = out.rows;
    kept.removeIf(harvest::isAnonymous);
    if (dropped.rows.size() != kept.size() || dropped.good != out.good ||
        dropped.neutral != out.neutral || dropped.bad != out.bad ||
        dropped.buyerNames != out.buyerNames || droppedPieces.nick != pieces.nick ||
        droppedPieces.comment != pieces.comment || droppedPieces.credit != pieces.credit ||
        droppedPieces.rating != pieces.rating)
        std::abort();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (dropped.rows[i].cells != kept[i].cells)
            std::abort();
    }
    return 0;
}
