// One collection run: from an item link to the ratings of one rating page, or of a range of
// pages one after another, added to the item's collection.
#pragma once

#include "collect/Collection.h"
#include "collect/Links.h"
#include "collect/PauseRange.h"
#include "collect/RatingApi.h"
#include "collect/RatingPage.h"
#include "core/Item.h"
#include "core/Rating.h"
#include "core/RunEnd.h"
#include "net/Fetch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;

// Where a run reads the ratings: the rating pages the item page leads to, or the signed rating
// API, which needs the shopper's login session.
enum class RatingSource { Pages, Api };

class CollectionRun : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString link;
        qint64 page = 1; // the (first) page to read
        bool dropAnonymous = true;
        // The title piece of the last item page that had a title: a page without one keeps it.
        QString titlePiece;

        // One page, as the single-page button reads it: no retry, no pause. Otherwise every
        // page from `page` on, until the item's last page or `lastPageWanted`.
        bool singlePage = true;
        qint64 lastPageWanted = 0; // 0: no limit
        // The pause between two pages is drawn from this range.
        std::chrono::milliseconds minPause = std::chrono::seconds(pauserange::DefaultMinSeconds);
        std::chrono::milliseconds maxPause = std::chrono::seconds(pauserange::DefaultMaxSeconds);
        // Continues a stopped run of the same item into the same collection: a first page
        // without ratings is then the item's normal end.
        bool continuing = false;
        // The shopper's session (a Cookie header value); with one, the real marketplaces are
        // read over https.
        QByteArray cookie = {};
        RatingSource source = RatingSource::Pages;
        QString appKey = ratingapi::PublishedAppKey; // the rating API's app key
        // Over many pages: after each page the run waits for pageCounted() to say how many of its
        // ratings are new to the library, and ends as at the item's end after the first page
        // that brought none, without claiming the item's last page.
        bool newOnly = false;
        // The item as read before (its seller and title): the run asks for the rating page
        // straight away, without the item page. Used where it is the link's item.
        std::optional<Item> knownItem = {};
    };

    // Where a run over many pages stands.
    struct Progress {
        qint64 page = 0;        // the page being read, or the next one during a pause
        qint64 ratings = 0;     // ratings collected so far
        int secondsToNext = -1; // during a pause, else -1
        qint64 lastPage = 0;    // the item's last page when a page has said it, else 0
        int retry = 0;          // during the wait before another try of the page: which one
    };

    // What a run makes of a pasted link: the item it names, or the end that refuses it.
    struct LinkReading {
        std::optional<RunEnd::Kind> refusal;
        QString link; // the item page to fetch
        Item item;    // its market and item id
        links::FetchPath path = links::FetchPath::GetBody;
    };
    static LinkReading readLink(const QString& link, const hosts::Hosts& hosts);

    // Fetches through `fetcher`, which must outlive the run, and reads its hosts.
    explicit CollectionRun(fetch::Fetcher& fetcher, QObject* parent = nullptr);
    ~CollectionRun() override;

    // Starts a run whose ratings go into `collection`; a run still going is cancelled first. A
    // refused link or page text ends the run before this returns, and so does the start of the
    // item page.
    void start(const Request& request, Collection& collection);
    // Ends the run in flight; no signal of it arrives afterwards.
    void cancel();
    // Ends a run over many pages at once, keeping what it collected.
    void stopCollecting();
    bool isRunning() const;
    bool isCollectingAllPages() const { return isRunning() && !request_.singlePage; }
    // Whether the run started last reads one page only.
    bool readsOnePage() const { return request_.singlePage; }

    // Whether anonymous buyers are listed when a rating page arrives.
    void setDropAnonymous(bool drop) { request_.dropAnonymous = drop; }
    bool dropsAnonymous() const { return request_.dropAnonymous; }

    // For a run of only new ratings: how many ratings of the page added last the library
    // did not hold; none when it cannot tell, after which the run reads on as any other.
    void pageCounted(std::optional<qint64> newRatings);

    // The item the run started last reads.
    const Item& item() const { return item_; }
    // The rating page asked for last, and its address.
    qint64 requestedPage() const { return requestedPage_; }
    const QString& ratingAddress() const { return ratingAddress_; }
    // The title piece the item page gave, or the one the request carried.
    const QString& titlePiece() const { return titlePiece_; }

    // Scales every pause and retry wait of runs over many pages; tests shorten them.
    void setWaitScale(double scale) { waitScale_ = scale; }

Q_SIGNALS:
    // The link was accepted and the item page is on its way.
    void started(const Item& item);
    // The item page was read: the item's seller and title are known.
    void itemRead(const Item& item);
    // A page's new ratings are in the collection: `ratings` of them, anonymous ones included.
    void pageAdded(qint64 page, qint64 ratings);
    void progress(const CollectionRun::Progress& progress);
    // The rating API set new token cookies: `cookie` is the whole session with them, to keep
    // in place of `before`, the session they were taken into.
    void sessionRefreshed(const QByteArray& cookie, const QByteArray& before);
    void ended(const RunEnd& end);

private:
    void itemPageArrived(const fetch::Result& reply);
    void requestRatingPage();
    void ratingPageArrived(const fetch::Result& reply);
    void apiPageArrived(const fetch::Result& reply);
    // Takes the token cookies of the API's answer into the session; false when there are none.
    bool takeToken(const fetch::Result& reply);
    // Adds a page's ratings to the collection and decides what comes next.
    void takeReading(ratingpage::Reading& reading);
    // A page that could not be read or gave nothing new: tried again, or the run ends.
    void retryOrEnd(RunEnd::Kind kind, const QString& reason);
    // After a page over many: the end the pages wanted or the library's count call for, else
    // the pause before the next page.
    void goOn();
    void pauseBeforeNextPage();
    // Asks for the page again after `wait` ms, counting the seconds down; `retry` is the try
    // waited for, 0 for the pause between two pages.
    void waitFor(qint64 wait, int retry);
    void countDown();
    void reportProgress(int secondsToNext);
    // Whether a rating page's reply holds a page; where not, the run ends or tries again.
    bool holdsAPage(const fetch::Result& reply);
    // Ends the run at the login page when the marketplace sent the request there.
    bool endedAtLogin(const fetch::Result& reply);
    void end(RunEnd::Kind kind, const QString& reason = {}, bool lastPageReached = false);
    qint64 scaled(std::chrono::milliseconds wait) const;

    fetch::Fetcher& fetcher_;
    double waitScale_ = 1.0;
    Request request_;
    Collection* collection_ = nullptr;
    Item item_;
    QString titlePiece_;
    QString ratingAddress_;
    QPointer<fetch::Reply> reply_;

    bool accepted_ = false; // the link was taken and the item page asked for
    qint64 firstPage_ = 0;
    qint64 page_ = 0;
    qint64 requestedPage_ = 0;
    qint64 knownLastPage_ = 0;
    bool addedAny_ = false;
    // A run of only new ratings: whether it still asks the library, and what it was told of the
    // page added last (nothing yet while it waits).
    bool countsNew_ = false;
    bool awaitingCount_ = false;
    std::optional<qint64> pageCount_;
    int attempts_ = 0;
    int tokenFailures_ = 0;       // the API's token failures in a row
    int retry_ = 0;               // the try being waited for, during a wait before one
    QTimer* wait_ = nullptr;      // the pause before the next page, or before a retry
    QTimer* countdown_ = nullptr; // ticks each second of a pause
    qint64 waitEndsMs_ = 0;
    quint64 generation_ = 0; // counts cancels, so a run cancelled by a receiver stops there
};
