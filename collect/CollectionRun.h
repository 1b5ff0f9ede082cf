// One collection run: from an item link to the harvested rows of one rating page.
#pragma once

#include "collect/Links.h"
#include "collect/RatingForms.h"
#include "collect/ResultList.h"

#include "net/Fetch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CollectionRun : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString link;
        QString page = QStringLiteral("1"); // the page box text
        bool dropAnonymous = true;
        // The title piece of the last item page that had a title: a page without one keeps it.
        QString titlePiece;
    };

    // What the run read from the item page.
    struct Item {
        links::Market market = links::Market::Taobao;
        QString itemId, sellerId, titlePiece, title, page, ratingAddress;
    };

    struct Result {
        Item item;
        QList<ResultRow> rows; // list order; anonymous rows dropped when asked
        qint64 good = 0, neutral = 0, bad = 0;
        // One CR LF + nickname entry per record, in page order, anonymous buyers included.
        QString buyerNames;
        ratingforms::LastPage lastPage = ratingforms::LastPage::Unknown;
    };

    enum class StopKind {
        Refused,   // the link or the page text was not accepted; nothing was fetched
        NoRatings, // the rating page says the item has no ratings
        Failed,    // a page could not be read or understood, or the marketplace refused access
    };

    struct Stop {
        StopKind kind = StopKind::Failed;
        QString message; // the message box text
        QString status;  // the status line text; empty where the status line stays
        QString reason;  // why, for logs and the collector; empty where the message says it all
        bool resetsCollection = false; // the run's traces are wiped, as after a reset
    };

    explicit CollectionRun(QObject* parent = nullptr);
    ~CollectionRun() override;

    // Starts a run; a run still going is cancelled first. A refused link or page text is
    // reported through stopped() before this returns, and so is the start of the item page.
    // Hosts are read from the environment.
    void start(const Request& request);
    // Ends the run in flight; no signal of it arrives afterwards. The pages it held go.
    void cancel();
    bool isRunning() const { return reply_ != nullptr; }

    // Whether anonymous buyers are dropped when the rating page arrives.
    void setDropAnonymous(bool drop) { request_.dropAnonymous = drop; }

    // The last item page and rating page read, until the next run or cancel().
    const QString& itemPage() const { return itemPage_; }
    const QString& ratingPage() const { return ratingPage_; }

Q_SIGNALS:
    // The link was accepted and the item page is on its way; the item holds its identifier.
    void itemPageRequested(const CollectionRun::Item& item);
    // The item page was read and the rating page is on its way.
    void ratingPageRequested(const CollectionRun::Item& item);
    void finished(const CollectionRun::Result& result);
    void stopped(const CollectionRun::Stop& stop);

private:
    void itemPageArrived(const fetch::Result& reply);
    void ratingPageArrived(const fetch::Result& reply);
    void harvest();
    void stop(Stop stop);

    Request request_;
    Item item_;
    QString itemPage_;
    QString ratingPage_;
    QPointer<fetch::Reply> reply_;
};
