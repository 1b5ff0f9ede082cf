// Rating page harvesting: cutting a rating page into records.
#pragma once

#include "collect/RatingForms.h"
#include "collect/ResultList.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace harvest {

// Key delimiters: the key, a double quote and a colon.
inline constexpr QStringView NickDelimiter = u"displayUserNick\":";
inline constexpr QStringView CommentDelimiter = u"rateContent\":";
inline constexpr QStringView CreditDelimiter = u"dispalyRateSum\":";
inline constexpr QStringView RatingDelimiter = u"rateResult\":";
inline constexpr QStringView DateDelimiter = u"rateDate\":";
inline constexpr QStringView VariantDelimiter = u"auctionSku\":";
// A page that says the item has no ratings at all.
inline constexpr QStringView NullMarker = u"\"comments\":null";

// Value of a field piece. A piece that opens with a double quote holds a quoted value that
// runs to its closing quote (commas included); otherwise the value runs up to the first
// comma. Double quotes never reach the value.
QString cutValue(QStringView piece);

// Number of records on a page: the occurrences of the record key.
qint64 countRecords(QStringView page);

// The last piece taken for each key. A key that runs out of occurrences before the
// records do keeps giving its last piece; the reset empties them.
struct Pieces {
    QString nick, comment, credit, rating, date, variant;
    void clear() { *this = Pieces{}; }
};

struct Outcome {
    // Rows in list order: row "1" (the page's last record) first.
    QList<ResultRow> rows;
    qint64 good = 0;
    qint64 neutral = 0;
    qint64 bad = 0;
    // One CR LF + nickname entry per record, in page order.
    QString buyerNames;
};

// Where each key's pieces start (just past each occurrence of its delimiter), and whether the
// page holds the null marker: all found in one pass.
struct Delimiters {
    std::vector<qsizetype> nick, comment, credit, rating, date, variant;
    bool nullMarker = false;
    // A "comments" or "rateDetail" key: the page may hold a JSON rating list.
    bool jsonListKey = false;

    // Whether the page holds any of the four record keys.
    bool anyRecordKey() const {
        return !nick.empty() || !comment.empty() || !credit.empty() || !rating.empty();
    }
};
Delimiters findDelimiters(QStringView page);

// Whether rows of anonymous buyers are built at all. Dropped ones still count, keep their
// numbers (leaving gaps) and stay in the buyer names.
enum class Anonymous { Keep, Drop };

// Cuts `records` records out of `page`. `pieces` carries the last piece of each key in and out.
Outcome harvestPage(QStringView page, qint64 records, Pieces& pieces,
                    Anonymous anonymous = Anonymous::Keep);
Outcome harvestPage(QStringView page, const Delimiters& found, qint64 records, Pieces& pieces,
                    Anonymous anonymous = Anonymous::Keep);

// Rows of ratings that a JSON list gave, in page order, as harvestPage() builds them.
Outcome harvestRatings(const QList<ratingforms::Rating>& ratings,
                       Anonymous anonymous = Anonymous::Keep);

// Rating word of a rating value; empty for an unknown value.
QString ratingWord(QStringView value);

bool isAnonymous(const ResultRow& row);

} // namespace harvest
