// Reading an item page (seller and title) and building the rating page address.
#pragma once

#include "collect/Links.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace itempage {

// The text after the first seller marker ("sm-" or "userid="), up to the next one or the end.
// None when the page has no marker.
std::optional<QString> sellerPiece(QStringView page, links::Market market);

// The part of the seller piece in front of its first delimiter ("," or ";"); empty without one.
QString sellerId(QStringView sellerPiece, links::Market market);

// The text after the first "<title>", up to the next "<title>" or the end. None without one.
std::optional<QString> titlePiece(QStringView page);

// The part of the title piece in front of its first "-", at most 35 characters.
QString itemTitle(QStringView titlePiece);

// Address of a rating page on the rating host. The three values are percent-encoded where
// they would otherwise change the address beyond its query; digits pass unchanged.
QString ratingAddress(links::Market market, QStringView rateHost, QStringView sellerId,
                      QStringView itemId, QStringView pageText);

// A rating page that is the marketplace's refusal rather than a list of ratings.
bool isRefusal(QStringView ratingPage);

} // namespace itempage
