// The watch list's alerts as data, and the stored ratings their rules judge.
#pragma once

#include "core/Rating.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A rating as the library holds it: its key among the item's ratings and when it was first
// stored.
struct StoredRating {
    QString key;
    QDateTime firstSeen;
    Rating rating;
};

// An item's ratings that have a grade, as the good-rating rate counts them.
struct GradedRatings {
    QList<StoredRating> newest; // the newest of them, newest first
    qint64 good = 0, graded = 0;
};

struct Alert {
    Q_GADGET

public:
    enum class Kind {
        NewComplaints, // a check found new 中评 or 差评
        GoodRateDrop,  // the newest ratings' good-rating rate fell well below the item's
        RecurringTerm, // one complaint term in several recent 中评 and 差评
    };
    // The library keeps an alert's kind by this name: a kind is never renamed.
    Q_ENUM(Kind)

    Kind kind = Kind::NewComplaints;
    QString term;        // the recurring term; empty for the other kinds
    QStringList ratings; // the keys of the ratings that raised it, among the item's

    friend bool operator==(const Alert&, const Alert&) = default;
};
