// Rating page harvesting: cutting a rating page into records.
#pragma once

#include "core/Rating.h"

#include <QList>

#include <QString>
#include <QStringView>

#include <vector>

namespace harvest {

// Key delimiters: the key, a double quote and a colon.
inline constexpr QStringView NickDelimiter = u"displayUserNick\":";
inline constexpr QStringView CommentDelimiter = u"rateContent\":";
// "dispaly" is the marketplace's own spelling of the key.
inline constexpr QStringView CreditDelimiter = u"dispalyRateSum\":";
inline constexpr QStringView RatingDelimiter = u"rateResult\":";
inline constexpr QStringView DateDelimiter = u"rateDate\":";
inline constexpr QStringView VariantDelimiter = u"auctionSku\":";
// A page that says the item has no ratings at all.
inline constexpr QStringView NullMarker = u"\"comments\":null";

// A field's value is cut from its piece, the text after the key's delimiter: a piece that
// opens with a double quote holds a quoted value that runs to its closing quote (commas
// included); otherwise the value runs up to the first comma. Double quotes never reach the
// value.

// Where each key's pieces start (just past each occurrence of its delimiter), and whether the
// page holds the null marker: all found in one pass.
struct Delimiters {
    std::vector<qsizetype> nick, comment, credit, rating, date, variant;
    bool nullMarker = false;
    // A "comments" or "rateDetail" key: the page may hold a JSON rating list.
    bool jsonListKey = false;
};
Delimiters findDelimiters(QStringView page);

// Cuts `records` records out of `page`, in page order. A key that runs out of occurrences
// before the records do repeats its last value; a key the page lacks gives empty values. A
// date is read as of `today`, the day of the run (see dateOf()).
QList<Rating> harvestPage(QStringView page, const Delimiters& found, qint64 records,
                          const QDate& today);

} // namespace harvest
