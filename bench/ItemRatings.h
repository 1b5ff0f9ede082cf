// Ratings as an item's pages give them, for the benchmarks: the sample marketplace's comments,
// two years of dates and 24 variants, a few of them far more bought than the others.
#pragma once

#include "core/Rating.h"

#include <QList>

// Ratings `first` to `first + count - 1` of an item of `total`, drawn with `seed`; twenty to a
// page.
QList<Rating> itemRatings(qsizetype first, int count, qsizetype total, unsigned seed);
