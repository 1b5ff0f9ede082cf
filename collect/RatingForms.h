// The JSON rating lists of the marketplaces' rating endpoints, told apart by their content.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace ratingforms {

// Whether a rating page was the item's last.
enum class LastPage {
    No,
    Yes,     // the page number reached the last page, or the list is empty
    Unknown, // the page does not say
};

// One rating as a JSON list gives it. `rating` is "1", "0", "-1", or empty where the form
// has no rating class.
struct Rating {
    QString nick, comment, rating, credit, date, variant, followUp, id;
};

enum class Form { TaobaoJson, TmallJson };

struct JsonList {
    Form form = Form::TaobaoJson;
    QList<Rating> ratings; // in page order
    LastPage lastPage = LastPage::Unknown;
    qint64 lastPageNumber = 0; // the item's last page as the list gives it; 0 when it does not
};

// The JSON list in `page` (a JSONP wrapper around it is ignored): a top level that holds
// `comments` as an array, or `rateDetail.rateList` as an array. None for any other page.
std::optional<JsonList> readJsonList(QStringView page);

} // namespace ratingforms
