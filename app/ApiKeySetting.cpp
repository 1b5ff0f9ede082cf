/*
 * Reads the app key under apikey::Setting, defaulting to the published one.
 */
#include "app/ApiKeySetting.h"

#include "collect/RatingApi.h"

#include <QSettings>

namespace apikey {

QString configured() {
    return QSettings().value(Setting, ratingapi::PublishedAppKey).toString();
}

} // namespace apikey
