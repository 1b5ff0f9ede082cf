// A whole collection run without a window, over the same rules as the main window's run.
#pragma once

#include "collect/ResultList.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace headless {

struct Options {
    QString link;
    QString page = QStringLiteral("1"); // the page box text
    bool keepAnonymous = false;
};

enum class Outcome {
    Finished,  // the rating page was harvested, also when it held no record
    Refused,   // the link or the page text was not accepted; nothing was fetched
    NoRatings, // the rating page says the item has no ratings
    Failed,    // a page could not be read, or the marketplace refused access
};

struct Result {
    Outcome outcome = Outcome::Finished;
    QString message; // what the window would show for any outcome but Finished
    QString itemId, sellerId, title, page, ratingAddress;
    QList<ResultRow> rows; // list order, anonymous rows dropped unless kept
    qint64 good = 0, neutral = 0, bad = 0;
    QStringList buyerNames; // every harvested nickname, in page order
};

// Reads the hosts from the environment like the window does.
Result run(const Options& options);

} // namespace headless
