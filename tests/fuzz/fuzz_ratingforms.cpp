// Reading any page as a JSON rating list: a list read must give rows that agree with it.
#include "collect/Harvest.h"
#include "collect/RatingForms.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = fuzzText(data, size);
    const ratingforms::JsonPage read = ratingforms::readJsonList(page);
    if (read.kind != ratingforms::JsonPage::Kind::List) {
        if (!read.list.ratings.isEmpty())
            std::abort();
        return 0;
    }
    const ratingforms::JsonList* list = &read.list;
    if (list->ratings.isEmpty() && list->lastPage != ratingforms::LastPage::Yes)
        std::abort();
    const harvest::Outcome kept = harvest::harvestRatings(list->ratings);
    const harvest::Outcome dropped =
        harvest::harvestRatings(list->ratings, harvest::Anonymous::Drop);
    if (kept.rows.size() != list->ratings.size() || dropped.rows.size() > kept.rows.size() ||
        kept.good + kept.neutral + kept.bad > list->ratings.size() ||
        kept.buyerNames != dropped.buyerNames)
        std::abort();
    for (qsizetype i = 0; i < kept.rows.size(); ++i) {
        if (kept.rows[i].number() != QString::number(i + 1))
            std::abort();
    }
    for (const ResultRow& row : dropped.rows) {
        if (harvest::isAnonymous(row))
            std::abort();
    }
    return 0;
}
