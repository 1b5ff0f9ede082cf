// Rating pages in the marketplace's format, for the sample marketplace, tests and benchmarks.
#pragma once

#include <QList>
#include <QString>

struct SampleRating {
    QString comment;  // written into the page as it stands (escapes and entities raw)
    QString nick;
    QString rating;   // the raw JSON value: 1, 0, -1, or anything else
    QString credit;   // the raw JSON value
    bool anonymous = false;
};

// The rating host's reply: a JavaScript assignment of the rating list.
QString ratingPage(const QList<SampleRating>& ratings, int currentPage = 1, int maxPage = 1);

// The reply for an item without ratings.
QString emptyRatingPage();

// `count` realistic ratings (about 700 bytes of page each), the same for the same seed.
QList<SampleRating> generatedRatings(int count, unsigned seed = 1);
