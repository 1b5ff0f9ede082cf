// One collection run: from an item link to the harvested rows of one rating page, or of every
// page of the item one after another.
#pragma once

#include "collect/Harvest.h"
#include "collect/Links.h"
#include "collect/RatingForms.h"
#include "collect/RatingPage.h"
#include "collect/ResultList.h"
#include "net/Fetch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;

class CollectionRun : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString link;
        QString page = QStringLiteral("1"); // the page box text: the (first) page to read
        bool dropAnonymous = true;
        // The title piece of the last item page that had a title: a page without one keeps it.
        QString titlePiece;

        // Every page from `page` on, until the item's last page or `lastPageWanted`.
        bool allPages = false;
        qint64 lastPageWanted = 0; // 0: no limit
        // The pause between two pages is drawn from this range.
        std::chrono::milliseconds minPause{3000};
        std::chrono::milliseconds maxPause{6000};
        // Continues a stopped run of the same item: a first page without ratings, or one that
        // repeats the stopped run's last page or lists only ratings it listed, is then the
        // normal end.
        bool continuing = false;
        // The shopper's session (a Cookie header value); with one, the real marketplaces are
        // read over https.
        QByteArray cookie = {};
    };

    // What the run read from the item page, and which rating page it reads.
    struct Item {
        links::Market market = links::Market::Taobao;
        QString itemId, sellerId, titlePiece, title, page, ratingAddress;
    };

    // One harvested rating page.
    struct Result {
        Item item;
        QList<ResultRow> rows; // list order; anonymous rows dropped when asked
        qint64 good = 0, neutral = 0, bad = 0;
        // One CR LF + nickname entry per record, in page order, anonymous buyers included.
        QString buyerNames;
        ratingforms::LastPage lastPage = ratingforms::LastPage::Unknown;
        qint64 records = 0; // records on the page, anonymous ones included
    };

    enum class StopKind {
        Refused,   // the link or the page text was not accepted; nothing was fetched
        NoRatings, // the rating page says the item has no ratings
        Failed,    // a page could not be read or understood, or the marketplace refused access
        Stopped,   // the user stopped a run over many pages
        ItemEnd,   // a run that started past page 1 found the item's end on its first page
    };

    struct Stop {
        StopKind kind = StopKind::Failed;
        QString message; // the message box text; empty where no box is shown
        QString status;  // the status line text; empty where the status line stays
        QString reason;  // why, for logs and the collector; empty where the message says it all
        bool resetsCollection = false; // the run's traces are wiped, as after a reset
    };

    // How a run over many pages ended.
    struct PagesEnding {
        std::optional<Stop> stop; // none: it reached the item's last page or the page wanted
        bool lastPageReached = false;
        qint64 firstPage = 0; // first and last page whose rows were added; 0 when none was
        qint64 lastPage = 0;
        qint64 nextPage = 0; // the first page not collected
    };

    // Where a run over many pages stands.
    struct Progress {
        qint64 page = 0;        // the page being read, or the next one during a pause
        qint64 ratings = 0;     // records collected so far
        int secondsToNext = -1; // during a pause, else -1
        qint64 lastPage = 0;    // the item's last page when a page has said it, else 0
        int retry = 0;          // during the wait before another try of the page: which one
    };

    // Fetches through `fetcher`, which must outlive the run, and reads its hosts.
    explicit CollectionRun(fetch::Fetcher& fetcher, QObject* parent = nullptr);
    ~CollectionRun() override;

    // Starts a run; a run still going is cancelled first. A refused link or page text is
    // reported through stopped() before this returns, and so is the start of the item page.
    void start(const Request& request);
    // Ends the run in flight; no signal of it arrives afterwards. The pages it held go.
    void cancel();
    // Ends a run over many pages at once, keeping what it collected: pagesEnded() reports it.
    void stopCollecting();
    bool isRunning() const;
    bool isCollectingAllPages() const { return isRunning() && request_.allPages; }

    // Whether anonymous buyers are dropped when a rating page arrives.
    void setDropAnonymous(bool drop) { request_.dropAnonymous = drop; }

    // The last item page and rating page read, until the next run or cancel().
    const QString& itemPage() const { return itemPage_; }
    const QString& ratingPage() const { return ratingPage_; }

    // Scales every pause and retry wait of runs over many pages; tests shorten them.
    void setWaitScale(double scale) { waitScale_ = scale; }

Q_SIGNALS:
    // The link was accepted and the item page is on its way; the item holds its identifier.
    void itemPageRequested(const CollectionRun::Item& item);
    // The item page was read and a rating page is on its way.
    void ratingPageRequested(const CollectionRun::Item& item);
    // A single page's run ended with its rows.
    void finished(const CollectionRun::Result& result);
    // The run ended before any rating page was harvested, or a single page's run failed. A run
    // over many pages whose item page cannot be read ends with pagesEnded instead.
    void stopped(const CollectionRun::Stop& stop);
    // A run over many pages harvested a page whose rows go into the list.
    void pageHarvested(const CollectionRun::Result& page);
    void progress(const CollectionRun::Progress& progress);
    // A run over many pages ended, by reaching its end or by a stop; its rows stay.
    void pagesEnded(const CollectionRun::PagesEnding& ending);

private:
    void itemPageArrived(const fetch::Result& reply);
    void requestRatingPage();
    void ratingPageArrived(const fetch::Result& reply);
    // The rating page's records, from a JSON list or the loose keys.
    harvest::Outcome readRecords(ratingpage::Reading& reading, harvest::Anonymous anonymous,
                                 Result& result);
    // Moves a harvest's rows and counts into the page's result.
    void takeRows(Result& result, harvest::Outcome outcome) const;
    void harvestSinglePage(ratingpage::Reading& reading);
    void harvestNextPage(ratingpage::Reading& reading);
    void endAtItemEnd();
    void retryOrEnd(const QString& message, const QString& status, const QString& reason);
    void pauseBeforeNextPage();
    // Asks for the page again after `wait` ms, counting the seconds down; `retry` is the try
    // waited for, 0 for the pause between two pages.
    void waitFor(qint64 wait, int retry);
    void countDown();
    void endPages(std::optional<Stop> stop, bool lastPageReached);
    void stop(Stop stop);
    // Ends the run when the marketplace sent the request to its login page.
    bool endedAtLogin(const fetch::Result& reply);
    // Ends the run with `stop`: a run over many pages ends its pages, keeping its rows; a single
    // page's run stops.
    void endWith(Stop stop);
    void reportProgress(int secondsToNext);
    qint64 scaled(std::chrono::milliseconds wait) const;

    fetch::Fetcher& fetcher_;
    double waitScale_ = 1.0;
    Request request_;
    Item item_;
    QString itemPage_;
    QString ratingPage_;
    QPointer<fetch::Reply> reply_;

    // A run over many pages.
    qint64 page_ = 0;
    qint64 firstAdded_ = 0;
    qint64 lastAdded_ = 0;
    qint64 ratings_ = 0;
    qint64 knownLastPage_ = 0;
    int attempts_ = 0;
    int retry_ = 0; // the try being waited for, during a wait before one
    QByteArray previousFingerprint_;
    QSet<QString> listedIds_;
    QTimer* wait_ = nullptr;      // the pause before the next page, or before a retry
    QTimer* countdown_ = nullptr; // ticks each second of a pause
    qint64 waitEndsMs_ = 0;
    quint64 generation_ = 0; // counts cancels, so a run cancelled by a receiver stops there
};
