// How a collection run ended.
#pragma once

#include <QObject>
#include <QString>

struct RunEnd {
    Q_GADGET

public:
    enum class Kind {
        Finished,         // the page, or the pages wanted, were collected
        ItemEnd,          // the item's last page was collected
        PastItemEnd,      // a run that started past page 1 found the item's end there
        Stopped,          // the user stopped a run over many pages
        EmptyLink,        // the link box was empty; nothing was fetched
        BadAddress,       // the link is no item link of the marketplaces
        NoItemId,         // the link names no item
        ShortLink,        // a short link of the marketplace apps
        PageRefused,      // the page text is no page
        NoRatings,        // the item has no ratings
        ItemPageFailed,   // the item page could not be read
        RatingPageFailed, // a rating page could not be read
        NotUnderstood,    // a rating page in none of the forms
        AccessRefused,    // the marketplace refused access
        LoginNeeded,      // the marketplace sent the request to its login page
        NoNewRatings,     // a page before the named last page kept giving nothing new
        NoSession,        // the rating API needs a login session and none is given
        TokenFailed,      // the rating API refused its token twice in a row
    };
    // The ratings library keeps a run's kind by this name: a kind is never renamed.
    Q_ENUM(Kind)

    Kind kind = Kind::Finished;
    bool singlePage = true;
    qint64 page = 0; // the page the run ended at: for a stop, the first page not collected
    bool lastPageReached = false;
    QString reason; // why, for logs and the collector; empty where the message says it all

    // Whether a run over many pages can go on from `page`.
    bool isResumable() const;
};
