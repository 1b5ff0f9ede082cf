// Everything collected for one item: its ratings in list order, their counts and buyers, the
// pages covered and where a run over its pages goes on. Lists follow it through its signals.
#pragma once

#include "core/Item.h"
#include "core/Rating.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class Collection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // What a page brought.
    struct Added {
        qint64 ratings = 0;         // new ratings, anonymous buyers' included
        bool samePageAgain = false; // the page listed what the page before did: nothing added
    };

    const Item& item() const { return item_; }
    void setItem(const Item& item) { item_ = item; }

    // Adds a page's ratings, given in page order. A rating whose id an earlier page gave goes;
    // anonymous buyers' ratings are counted and named, and listed only when `listAnonymous`.
    Added addPage(qint64 page, QList<Rating> ratings, bool listAnonymous);
    // Adds ratings read back from the library, in page order, each with its own page: every
    // one is added, none taken for a page seen before.
    void addStored(QList<Rating> ratings, bool listAnonymous);

    // The listed ratings, row 0 at the top: the last page's last rating.
    qsizetype rowCount() const { return listed_.size(); }
    const Rating& row(qsizetype row) const { return ratings_[listedAt(row)]; }
    // The number a row shows: ratings are counted from the top over every page, the unlisted
    // anonymous ones included, so that their numbers leave gaps.
    qint64 rowNumber(qsizetype row) const { return ratings_.size() - listedAt(row); }
    // Every rating added, in page order, the unlisted anonymous ones included; none once the
    // list was emptied.
    const QList<Rating>& ratings() const { return ratings_; }
    // The ratings the last page that added any added, in page order, the unlisted included.
    QList<Rating> lastPageAdded() const;

    qint64 records() const { return records_; }
    // Anonymous buyers' ratings counted but left out of the list since it was last emptied.
    qint64 unlisted() const { return unlisted_; }
    qint64 good() const { return good_; }
    qint64 neutral() const { return neutral_; }
    qint64 bad() const { return bad_; }

    // One CR LF + nickname entry per rating, in page order, anonymous buyers included. The
    // buyer export rewrites it.
    const QString& buyerNames() const { return buyerNames_; }
    void setBuyerNames(const QString& names) { buyerNames_ = names; }

    // Pages whose ratings were added; 0 while none was.
    qint64 firstPage() const { return firstPage_; }
    qint64 lastPage() const { return lastPage_; }

    // Where a run over the pages ended: the item's last page, or the page it goes on from.
    bool lastPageReached() const { return lastPageReached_; }
    void setLastPageReached(bool reached) { lastPageReached_ = reached; }
    qint64 resumePage() const { return resumePage_; }
    void setResumePage(qint64 page) { resumePage_ = page; }

    // Whether the ratings cover the item from page 1 to its last page.
    bool isWhole() const { return lastPageReached_ && firstPage_ == 1; }
    // Whether any rating has a grade.
    bool hasGrades() const { return good_ + neutral_ + bad_ > 0; }
    // The buying advice of a whole item whose ratings have grades; none otherwise.
    std::optional<QString> advice() const;

    // Marks the ratings of `ids` as new to the library; marks go once pages are added.
    void markNew(QSet<QString> ids);
    bool isNew(qsizetype row) const {
        return !newIds_.isEmpty() && newIds_.contains(this->row(row).id);
    }
    // The rows on top, one after another, that are marked new.
    qsizetype newOnTop() const { return newOnTop_; }

    // Takes everything `filled` holds, leaving it what this held: a collection of a million
    // ratings is filled, and the one it replaces let go, where it takes no time from the window.
    void swapWith(Collection& filled);

    // Empties the list, keeping the buyers gathered for the export, the counts, the pages and
    // what a run that goes on needs to know.
    void clearList();
    // Forgets everything: the collection is as new.
    void clear();

Q_SIGNALS:
    // Ratings were added: listed rows on top, or unlisted ones that renumber the rows below.
    void ratingsAdded();
    // The list was emptied or made anew.
    void listReset();
    // Rows were marked new, or the marks went.
    void newMarked();

private:
    qsizetype listedAt(qsizetype row) const { return listed_[listed_.size() - 1 - row]; }
    bool isLastPageAgain(const QList<Rating>& ratings) const;
    void forgetNew();
    // Counts, names and lists `ratings` behind those added before.
    void append(QList<Rating> ratings, bool listAnonymous);

    Item item_;
    QList<Rating> ratings_;                          // page order, pages one after another
    QList<qsizetype> listed_;                        // the places in ratings_ of the listed ones
    QSet<QString> ids_;                              // of every rating added
    qsizetype lastPageFrom_ = 0, lastPageCount_ = 0; // where the last page added lies
    QList<Rating> clearedLastPage_;                  // the last page, once the list was emptied
    QString buyerNames_;
    qint64 records_ = 0, good_ = 0, neutral_ = 0, bad_ = 0, unlisted_ = 0;
    qint64 firstPage_ = 0, lastPage_ = 0, resumePage_ = 0;
    bool lastPageReached_ = false;
    QSet<QString> newIds_;
    qsizetype newOnTop_ = 0;
};
