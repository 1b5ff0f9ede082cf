#include "collect/RatingPage.h"

#include "collect/ItemPage.h"

namespace ratingpage {

Reading read(QStringView page) {
    Reading reading;
    reading.found = harvest::findDelimiters(page);
    if (reading.found.jsonListKey) {
        ratingforms::JsonPage json = ratingforms::readJsonList(page);
        switch (json.kind) {
        case ratingforms::JsonPage::Kind::List:
            reading.kind = Reading::Kind::Records;
            reading.records = json.list.ratings.size();
            reading.list = std::move(json.list);
            return reading;
        case ratingforms::JsonPage::Kind::NoRatings:
            reading.kind = Reading::Kind::NoRatings;
            return reading;
        case ratingforms::JsonPage::Kind::Broken:
            reading.kind = Reading::Kind::NotUnderstood;
            return reading;
        case ratingforms::JsonPage::Kind::NotAList:
            break;
        }
    }
    if (reading.found.nullMarker) {
        reading.kind = Reading::Kind::NoRatings;
        return reading;
    }
    if (!reading.found.anyRecordKey())
        return reading;
    reading.kind = Reading::Kind::Records;
    reading.records = qint64(reading.found.nick.size());
    return reading;
}

bool isRefusal(QStringView page, const Reading& reading) {
    return reading.records == 0 && itempage::isRefusal(page);
}

} // namespace ratingpage
