// What vantor-collect writes: the rows as TSV, or one JSON object for the run.
#pragma once

#include "analysis/Analysis.h"
#include "collect/Collection.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

// What the output tells of the run besides what it collected.
struct RunReport {
    qint64 page = 0;       // the rating page asked for last
    QString ratingAddress; // and its address
    bool overPages = false;
    bool library = false; // a library is in use
    // What the run added to the library, as it counted them; none where it saved nothing.
    std::optional<qint64> newRatings;
};

// The listed rows given a row at a time, top first, each with the number the list shows: it
// gives each to `put` and says whether every one was given, false where one could not be read
// or `put` refused it.
using RatingRows =
    std::function<bool(const std::function<bool(const Rating&, qint64 number)>& put)>;
// The buyers' nicknames given one at a time, in page order, anonymous buyers' included.
using BuyerNames = std::function<bool(const std::function<void(const QString&)>& put)>;

// What the JSON tells of all the ratings after their rows.
struct OutputTotals {
    qint64 records = 0, good = 0, neutral = 0, bad = 0;
    qint64 firstPage = 0, lastPage = 0; // 0 while none was added
    bool lastPageReached = false;
    qint64 resumePage = 0;
};

// The rows, totals and buyers of a collection.
RatingRows rowsOf(const Collection& collection);
OutputTotals totalsOf(const Collection& collection);
BuyerNames buyersOf(const Collection& collection);

// The rows as TSV, written to `to` a row at a time; false where a row could not be read or
// written.
bool writeTsv(QIODevice& to, const RatingRows& rows);
// The run as one JSON object, written to `to` a row at a time; `totals` is asked once the rows
// are written.
bool writeJson(QIODevice& to, const Item& item, const RunReport& report, const RatingRows& rows,
               const std::function<OutputTotals()>& totals, const BuyerNames& buyers);
// The analysis as one JSON object: months in order as "yyyy-MM", then the undated count, the
// variants, the terms, whether any rating has a grade and the good-rating rate. Shares, ratios
// and the rate are numbers with one decimal as the window shows them, null where there is none.
QString analysisJson(const analysis::Analysis& figures);
