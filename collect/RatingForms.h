// The JSON rating lists of the marketplaces' rating endpoints, told apart by their content.
#pragma once

#include "core/Rating.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace ratingforms {

// Whether a rating page was the item's last.
enum class LastPage {
    No,
    Yes,     // the page number reached the last page, or the list is empty
    Unknown, // the page does not say
};

struct JsonList {
    QList<Rating> ratings; // in page order
    LastPage lastPage = LastPage::Unknown;
    qint64 lastPageNumber = 0; // the item's last page as the list gives it; 0 when it does not
};

// What a page holds, read as a JSON list.
struct JsonPage {
    enum class Kind {
        NotAList,  // no JSON rating list: another form, or another page
        List,      // a list, in `list`
        NoRatings, // the top level's `comments` is null: the item has no ratings (left)
        Broken,    // a JSON rating list begins but does not parse: cut off, or garbled
    };
    Kind kind = Kind::NotAList;
    JsonList list;
};

// The JSON list in `page` (a JSONP wrapper around it is ignored): a top level that holds
// `comments` as an array, or `rateDetail.rateList` as an array. A date is read as of
// `today`, the day of the run (see dateOf()).
JsonPage readJsonList(QStringView page, const QDate& today);

} // namespace ratingforms
