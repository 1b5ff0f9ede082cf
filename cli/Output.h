// What vantor-collect writes: the rows as TSV, or one JSON object for the run.
#pragma once

#include "analysis/Analysis.h"
#include "collect/Collection.h"

#include <QString>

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

QString tsv(const Collection& collection);
QString jsonDocument(const Collection& collection, const RunReport& report);
// The analysis as one JSON object: months in order as "yyyy-MM", then the undated count, the
// variants, the terms, whether any rating has a grade and the good-rating rate. Shares, ratios
// and the rate are numbers with one decimal as the window shows them, null where there is none.
QString analysisJson(const analysis::Analysis& figures);
