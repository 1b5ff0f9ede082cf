// The rating API's app key the user's settings name, shared by the window and the collector.
#pragma once

#include <QString>

namespace apikey {

inline const QString Setting = QStringLiteral("ratingApi/appKey");

// The app key the settings name, else the one the marketplace's pages publish.
QString configured();

} // namespace apikey
