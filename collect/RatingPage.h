// What a rating page holds, whichever of its forms it is written in.
#pragma once

#include "collect/Harvest.h"
#include "collect/RatingForms.h"

#include <QStringView>

#include <optional>

namespace ratingpage {

struct Reading {
    enum class Kind {
        Records,       // records in one of the forms
        NoRatings,     // the page says the item has no ratings (left)
        NotUnderstood, // neither: an error page, a cut-off list, another page
    };
    Kind kind = Kind::NotUnderstood;
    std::optional<ratingforms::JsonList> list; // the JSON list, when the page is one
    harvest::Delimiters found;                 // the loose keys otherwise
    qint64 records = 0;                        // records on the page, anonymous ones included
};

// A JSON list is read as such, never by the loose keys, and a null marker inside it changes
// nothing; the loose form's null marker counts where no list was read.
Reading read(QStringView page);

// Whether the page is the marketplace's refusal: its markers count only on a page that gives
// no rating.
bool isRefusal(QStringView page, const Reading& reading);

} // namespace ratingpage
