// What a rating page holds, whichever of its forms it is written in.
#pragma once

#include "collect/Harvest.h"
#include "collect/RatingForms.h"

#include <QStringView>

namespace ratingpage {

struct Reading {
    enum class Kind {
        Records,       // records in one of the forms
        NoRatings,     // the page says the item has no ratings (left)
        NotUnderstood, // neither: an error page, a cut-off list, another page
    };
    Kind kind = Kind::NotUnderstood;
    QList<Rating> ratings; // in page order
    // What the JSON list says of the item's last page; Unknown for the loose form.
    ratingforms::LastPage lastPage = ratingforms::LastPage::Unknown;
    qint64 lastPageNumber = 0; // the item's last page as the list names it; 0 when it does not
};

// A JSON list is read as such, never by the loose keys, and a null marker inside it changes
// nothing; the loose form's null marker counts where no list was read. A date is read as of
// `today`, the day of the run (see dateOf()).
Reading read(QStringView page, const QDate& today);

// Whether the page is the marketplace's refusal: its markers count only on a page that gives
// no rating.
bool isRefusal(QStringView page, const Reading& reading);

} // namespace ratingpage
