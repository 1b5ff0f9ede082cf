/*
 * Sorts a rating page into records, a no-ratings answer or not understood, trying the JSON list
 * first and then the loose keyed form. findDelimiters decides which path runs. A JSON list that
 * parses is taken as it is, and a broken one ends the reading as not understood instead of falling
 * through to the loose keys. isRefusal works on a finished Reading, so read() comes first.
 */
#include "collect/RatingPage.h"

#include "collect/ItemPage.h"

namespace ratingpage {

Reading read(QStringView page, const QDate& today) {
    Reading reading;
    const harvest::Delimiters found = harvest::findDelimiters(page);
    if (found.jsonListKey) {
        ratingforms::JsonPage json = ratingforms::readJsonList(page, today);
        switch (json.kind) {
        case ratingforms::JsonPage::Kind::List:
            reading.kind = Reading::Kind::Records;
            reading.ratings = std::move(json.list.ratings);
            reading.lastPage = json.list.lastPage;
            reading.lastPageNumber = json.list.lastPageNumber;
            return reading;
        case ratingforms::JsonPage::Kind::NoRatings:
            reading.kind = Reading::Kind::NoRatings;
            return reading;
        case ratingforms::JsonPage::Kind::Broken:
            reading.kind = Reading::Kind::NotUnderstood;
            return reading;
        // Only a page with no JSON rating list at all goes on to the null marker and the loose
        // keys.
        case ratingforms::JsonPage::Kind::NotAList:
            break;
        }
    }
    if (found.nullMarker) {
        reading.kind = Reading::Kind::NoRatings;
        return reading;
    }
    // Each record starts with its buyer: a page without that key, whatever other keys it
    // holds, lists no rating the run could show.
    if (found.nick.empty())
        return reading;
    reading.kind = Reading::Kind::Records;
    reading.ratings = harvest::harvestPage(page, found, qint64(found.nick.size()), today);
    return reading;
}

bool isRefusal(QStringView page, const Reading& reading) {
    return reading.ratings.isEmpty() && itempage::isRefusal(page);
}

} // namespace ratingpage
