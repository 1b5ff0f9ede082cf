/*
 * Drives one collection run as a chain of fetch callbacks. start checks the page range and the
 * link, then fetches the item page or, for a known item, goes straight to the first rating page.
 * Each rating reply passes holdsAPage, is read, and goes to takeReading, which adds it to the
 * Collection and then ends, retries the same page, waits for the library's count or pauses before
 * the next page. After each signal whose receiver may cancel, generation_, which cancel raises, is
 * compared, so a cancelled run calls nothing further. end stops the timers, reports the outcome
 * and, for accepted runs over many pages, writes the last-page flag and resume page into the
 * collection.
 */
#include "collect/CollectionRun.h"

#include "collect/ItemPage.h"
#include "collect/Links.h"
#include "collect/PageNumber.h"
#include "collect/PastedLink.h"
#include "net/Fetch.h"
#include "net/Session.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

// Info messages stay off by default: the category enables warnings and above unless logging rules
// turn info on.
Q_LOGGING_CATEGORY(lcCollect, "vantor.collect", QtWarningMsg)

namespace {

const fetch::Headers kGetBodyHeaders = {{"If-Modified-Since", "0"}};

RunEnd::Kind refusalKind(links::Refusal refusal) {
    switch (refusal) {
    case links::Refusal::EmptyLink:
        return RunEnd::Kind::EmptyLink;
    case links::Refusal::BadAddress:
        return RunEnd::Kind::BadAddress;
    case links::Refusal::NoItemId:
        break;
    }
    return RunEnd::Kind::NoItemId;
}

// A page the run cannot use: the fetch failed, or it gave an empty text.
QString unreadReason(const fetch::Result& reply) {
    // A reply that is a page reaches here only with an empty body, where the fetch's own reason
    // would say nothing.
    return reply.isPage() ? QStringLiteral("empty page") : reply.reason;
}

// Waits before the second and third try of a rating page that could not be read.
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::seconds(10),
                                                     std::chrono::seconds(30)};

} // namespace

CollectionRun::CollectionRun(fetch::Fetcher& fetcher, QObject* parent)
    : QObject(parent), fetcher_(fetcher) {
    // wait_ gets its timeout slot in waitFor, a fresh one for each wait. countdown_ repeats every
    // second until it is stopped.
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    countdown_ = new QTimer(this);
    countdown_->setInterval(1000);
    connect(countdown_, &QTimer::timeout, this, &CollectionRun::countDown);
}

CollectionRun::~CollectionRun() {
    cancel();
}

qint64 CollectionRun::scaled(std::chrono::milliseconds wait) const {
    return qint64(double(wait.count()) * waitScale_);
}

bool CollectionRun::isRunning() const {
    // A run that only waits for the library's count of new ratings still counts as running, though
    // nothing is in flight.
    return reply_ != nullptr || wait_->isActive() || awaitingCount_;
}

CollectionRun::LinkReading CollectionRun::readLink(const QString& link, const hosts::Hosts& hosts) {
    LinkReading reading;
    const pastedlink::Reading pasted = pastedlink::read(link, hosts.taobao, hosts.tmall);
    if (pasted.shortLink) {
        reading.refusal = RunEnd::Kind::ShortLink;
        return reading;
    }
    reading.link = pasted.link;
    const links::Intake intake = links::checkLink(reading.link, hosts.taobao, hosts.tmall);
    if (intake.refusal) {
        reading.refusal = refusalKind(*intake.refusal);
        return reading;
    }
    reading.item.market = *links::marketOf(reading.link, hosts.taobao, hosts.tmall);
    reading.item.itemId = intake.itemId;
    reading.path = intake.path;
    return reading;
}

void CollectionRun::start(const Request& request, Collection& collection) {
    cancel();
    request_ = request;
    collection_ = &collection;
    item_ = Item{};
    titlePiece_ = request.titlePiece;
    ratingAddress_.clear();
    requestedPage_ = 0;
    accepted_ = false;
    knownLastPage_ = 0;
    addedAny_ = false;
    attempts_ = 0;
    countsNew_ = request.newOnly && !request.singlePage;
    awaitingCount_ = false;
    pageCount_.reset();
    // This is refused while accepted_ is still false, so end leaves the collection alone. Page 0,
    // or page 5 with lastPageWanted 3, is refused.
    if (request.page < 1 || request.page > pagenumber::LastPage ||
        (request.lastPageWanted != 0 && request.lastPageWanted < request.page)) {
        end(RunEnd::Kind::PageRefused);
        return;
    }
    firstPage_ = page_ = request.page;
    const LinkReading reading = readLink(request.link, fetcher_.hosts());
    if (reading.refusal) {
        end(*reading.refusal);
        return;
    }
    request_.link = reading.link;
    item_ = reading.item;
    tokenFailures_ = 0;
    if (request.source == RatingSource::Api && request.cookie.isEmpty()) {
        end(RunEnd::Kind::NoSession);
        return;
    }

    // The known item is used only when it is the link's item. Read through pages, it also needs a
    // seller id, from which the rating address is built.
    if (request.knownItem && request.knownItem->itemId == item_.itemId &&
        request.knownItem->market == item_.market &&
        (request.source == RatingSource::Api || !request.knownItem->sellerId.isEmpty())) {
        item_.sellerId = request.knownItem->sellerId;
        item_.title = request.knownItem->title;
        qCInfo(lcCollect).noquote() << "run started for known item" << item_.itemId << "page"
                                    << page_ << (request.singlePage ? "" : "on");
        accepted_ = true;
        const quint64 generation = generation_;
        Q_EMIT started(item_);
        // A receiver of started may cancel, which raises generation_; the collection and the
        // rating request are then left untouched.
        if (generation != generation_)
            return;
        collection_->setItem(item_);
        Q_EMIT itemRead(item_);
        if (generation == generation_)
            requestRatingPage();
        return;
    }
    // The Tmall item page is read the plain way, without the cache header.
    const bool getBody = reading.path == links::FetchPath::GetBody;
    const QString itemAddress =
        request.cookie.isEmpty() ? request_.link : session::secured(request_.link);
    reply_ = fetcher_.get(
        {itemAddress, getBody ? kGetBodyHeaders : fetch::Headers{}, request.cookie}, this);
    connect(reply_, &fetch::Reply::finished, this, &CollectionRun::itemPageArrived);
    qCInfo(lcCollect).noquote() << "run started for item" << item_.itemId << "page" << page_
                                << (request.singlePage ? "" : "on");
    accepted_ = true;
    Q_EMIT started(item_);
}

void CollectionRun::cancel() {
    // Raised first: when a signal receiver calls cancel, the emitter's generation check then
    // fails, and it stops after the emit.
    ++generation_;
    const bool running = isRunning();
    if (reply_) {
        reply_->cancel();
        reply_ = nullptr;
    }
    // No ended signal goes out. Unlike stopCollecting, a cancelled run reports nothing and leaves
    // the collection's last-page flag and resume page as they were.
    wait_->stop();
    wait_->disconnect(this);
    countdown_->stop();
    retry_ = 0;
    awaitingCount_ = false;
    if (running)
        qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "cancelled";
}

void CollectionRun::stopCollecting() {
    // Runs of one page, or no run at all, ignore this. The reply is cancelled here because end
    // does not touch it.
    if (!isCollectingAllPages())
        return;
    if (reply_) {
        reply_->cancel();
        reply_ = nullptr;
    }
    end(RunEnd::Kind::Stopped, QStringLiteral("stopped"));
}

void CollectionRun::itemPageArrived(const fetch::Result& reply) {
    reply_ = nullptr;
    const bool readable = reply.isPage() && !reply.body.isEmpty();
    const bool viaApi = request_.source == RatingSource::Api;
    // The API needs only the item id: its runs go on without the item page.
    if (!viaApi && endedAtLogin(reply))
        return;
    // Through pages, an unread item page ends the run at once; it is not retried as rating pages
    // are.
    if (!viaApi && !readable) {
        end(RunEnd::Kind::ItemPageFailed, unreadReason(reply));
        return;
    }
    // The piece stays empty when the page is unreadable or holds no title piece, and titlePiece_
    // then keeps the request's.
    std::optional<QString> piece;
    if (readable) {
        const QString sellerPiece =
            itempage::sellerPiece(reply.body, item_.market).value_or(QString());
        item_.sellerId = itempage::sellerId(sellerPiece, item_.market);
        piece = itempage::titlePiece(reply.body);
    }
    if (piece)
        titlePiece_ = *piece;
    if (viaApi) {
        // The title of this item's page, or the item id.
        item_.title = piece ? itempage::itemTitle(*piece) : QString();
        if (item_.title.isEmpty())
            item_.title = QStringLiteral("商品") + item_.itemId;
    } else {
        item_.title = itempage::itemTitle(titlePiece_);
    }
    collection_->setItem(item_);
    const quint64 generation = generation_;
    Q_EMIT itemRead(item_);
    if (generation == generation_)
        requestRatingPage();
}

void CollectionRun::requestRatingPage() {
    // Recorded before the fetch, so requestedPage names the page in flight while its reply is
    // pending.
    requestedPage_ = page_;
    if (request_.source == RatingSource::Api) {
        // An only-new run needs the newest first.
        const ratingapi::Order order =
            request_.newOnly ? ratingapi::Order::NewestFirst : ratingapi::Order::Default;
        // The address takes the current time and the token read from the session cookie, so each
        // request, a retry included, is built anew.
        ratingAddress_ = ratingapi::pageAddress(
            fetcher_.hosts().api, item_.itemId, page_, QDateTime::currentMSecsSinceEpoch(),
            request_.appKey, ratingapi::tokenOf(QString::fromUtf8(request_.cookie)), order);
        reply_ = fetcher_.get({ratingAddress_, {}, request_.cookie}, this);
        connect(reply_, &fetch::Reply::finished, this, &CollectionRun::apiPageArrived);
    } else {
        ratingAddress_ =
            itempage::ratingAddress(item_.market, fetcher_.hosts().rate, item_.sellerId,
                                    item_.itemId, QString::number(page_));
        if (!request_.cookie.isEmpty())
            ratingAddress_ = session::secured(ratingAddress_);
        reply_ = fetcher_.get({ratingAddress_, kGetBodyHeaders, request_.cookie}, this);
        connect(reply_, &fetch::Reply::finished, this, &CollectionRun::ratingPageArrived);
    }
    if (!request_.singlePage)
        reportProgress(-1);
}

void CollectionRun::ratingPageArrived(const fetch::Result& reply) {
    if (!holdsAPage(reply))
        return;
    ratingpage::Reading reading =
        ratingpage::read(reply.body, marketDay(QDateTime::currentDateTimeUtc()));
    if (ratingpage::isRefusal(reply.body, reading)) {
        end(RunEnd::Kind::AccessRefused, QStringLiteral("the marketplace refused access"));
        return;
    }
    takeReading(reading);
}

void CollectionRun::apiPageArrived(const fetch::Result& reply) {
    if (!holdsAPage(reply))
        return;
    ratingapi::Answer answer =
        ratingapi::readAnswer(reply.body, marketDay(QDateTime::currentDateTimeUtc()));
    // Code X with fault Y reads as "rating API answered X: Y", and an empty code reads as "no
    // code".
    const QString reason =
        QStringLiteral("rating API answered ") +
        (answer.code.isEmpty() ? QStringLiteral("no code") : answer.code) +
        (answer.fault.isEmpty() ? QString() : QStringLiteral(": ") + answer.fault);
    using Kind = ratingapi::Answer::Kind;
    // Only failures in a row are counted: any other answer sets the count back.
    if (answer.kind != Kind::TokenFailure)
        tokenFailures_ = 0;
    switch (answer.kind) {
    case Kind::TokenFailure: {
        // The answer brings a new token: signed with it, the page is asked for once more.
        const QByteArray before = request_.cookie;
        // The second failure in a row, or an answer that brings no changed token, ends the run
        // instead of asking once more.
        if (++tokenFailures_ > 1 || !takeToken(reply)) {
            end(RunEnd::Kind::TokenFailed, reason);
            return;
        }
        const quint64 generation = generation_;
        Q_EMIT sessionRefreshed(request_.cookie, before);
        if (generation == generation_)
            requestRatingPage();
        return;
    }
    case Kind::SessionExpired:
        end(RunEnd::Kind::LoginNeeded, reason);
        return;
    case Kind::Refused:
        end(RunEnd::Kind::AccessRefused, reason);
        return;
    case Kind::NotUnderstood:
        retryOrEnd(RunEnd::Kind::NotUnderstood, reason);
        return;
    case Kind::Page:
        break;
    }
    ratingpage::Reading reading;
    // An API page without ratings is read as a rating page saying there are none, so takeReading
    // ends the run the same way.
    reading.kind = answer.ratings.isEmpty() ? ratingpage::Reading::Kind::NoRatings
                                            : ratingpage::Reading::Kind::Records;
    reading.ratings = std::move(answer.ratings);
    // Only an answer that says more follow makes a page without new ratings an early one.
    reading.lastPage = answer.listEnded   ? ratingforms::LastPage::Yes
                       : answer.moreNamed ? ratingforms::LastPage::No
                                          : ratingforms::LastPage::Unknown;
    takeReading(reading);
}

bool CollectionRun::takeToken(const fetch::Result& reply) {
    // Only the token cookies: nothing else of the answer goes into the session.
    QList<std::pair<QString, QString>> token;
    for (const auto& cookie : reply.cookies) {
        if (cookie.first == ratingapi::TokenCookie || cookie.first == ratingapi::TokenCheckCookie)
            token << cookie;
    }
    const QString cookie = session::withCookies(QString::fromUtf8(request_.cookie), token);
    const QString newToken = ratingapi::tokenOf(cookie);
    // An unchanged token would lead to the same failure, so it counts as none.
    if (newToken.isEmpty() || newToken == ratingapi::tokenOf(QString::fromUtf8(request_.cookie)))
        return false;
    request_.cookie = cookie.toUtf8();
    return true;
}

bool CollectionRun::holdsAPage(const fetch::Result& reply) {
    // Cleared first: the reply has finished, and isRunning must not count it while the run ends or
    // waits.
    reply_ = nullptr;
    if (endedAtLogin(reply))
        return false;
    if (!reply.isPage() || reply.body.isEmpty()) {
        retryOrEnd(RunEnd::Kind::RatingPageFailed, unreadReason(reply));
        return false;
    }
    return true;
}

bool CollectionRun::endedAtLogin(const fetch::Result& reply) {
    if (reply.failure != fetch::Failure::LoginRequired)
        return false;
    end(RunEnd::Kind::LoginNeeded, reply.reason);
    return true;
}

void CollectionRun::takeReading(ratingpage::Reading& reading) {
    using Kind = ratingpage::Reading::Kind;
    // Nothing collected yet, and this is the page the run started from.
    const bool atStart = page_ == firstPage_ && !addedAny_;
    if (reading.kind == Kind::NoRatings) {
        // For a run over many pages from page 8 whose first page is empty, the item ended before
        // it, and its last page counts as reached.
        if (!request_.singlePage && atStart && firstPage_ > 1)
            end(RunEnd::Kind::PastItemEnd, {}, true);
        else if (request_.singlePage || (atStart && !request_.continuing))
            end(RunEnd::Kind::NoRatings);
        else
            end(RunEnd::Kind::ItemEnd, {}, true);
        return;
    }
    if (reading.kind == Kind::NotUnderstood) {
        retryOrEnd(RunEnd::Kind::NotUnderstood, QStringLiteral("rating page not understood"));
        return;
    }
    // What the lists, the files and the library get from here on is the same text.
    for (Rating& r : reading.ratings)
        cleanTexts(r);
    // Whether the page held nothing before addPage below drops the ratings already known.
    const bool empty = reading.ratings.isEmpty();
    // One page asked for and an empty list given: the item has no ratings there.
    if (request_.singlePage && empty) {
        end(RunEnd::Kind::NoRatings);
        return;
    }
    if (reading.lastPageNumber > 0)
        knownLastPage_ = reading.lastPageNumber;
    const Collection::Added added =
        collection_->addPage(page_, std::move(reading.ratings), !request_.dropAnonymous);
    // Over many pages, no new ratings means another try of the same page while a later page is
    // known or the page says more follow. Otherwise it is the end, past the item's end only for a
    // first page that was empty. On a single page, known ratings still count as read: 0 added,
    // then Finished.
    if (added.ratings == 0 && !request_.singlePage) {
        // A page that gives nothing new: the list ran out, or the page before came again.
        if (knownLastPage_ > page_ || reading.lastPage == ratingforms::LastPage::No)
            retryOrEnd(RunEnd::Kind::NoNewRatings,
                       added.samePageAgain
                           ? QStringLiteral("the page before came again before the last page")
                           : QStringLiteral("no new ratings before the last page"));
        else if (atStart && firstPage_ > 1 && empty)
            end(RunEnd::Kind::PastItemEnd, {}, true);
        else
            end(RunEnd::Kind::ItemEnd, {}, true);
        return;
    }
    // A page that got this far resets the try counter, so each page gets its own two retries.
    attempts_ = 0;
    addedAny_ = addedAny_ || added.ratings > 0;
    // Any count left from the previous page is dropped before pageAdded, whose receivers may call
    // pageCounted for this page at once.
    pageCount_.reset();
    // A receiver may cancel the run; nothing of it is reported after that.
    const quint64 generation = generation_;
    Q_EMIT pageAdded(page_, added.ratings);
    if (generation != generation_)
        return;
    qCInfo(lcCollect).noquote() << "page" << page_ << "of item" << item_.itemId << "gave"
                                << added.ratings << "new ratings";
    if (request_.singlePage) {
        end(RunEnd::Kind::Finished);
        return;
    }
    reportProgress(-1);
    if (generation != generation_)
        return;
    // page_ moves past the last page before end, so RunEnd.page and any resume page name the page
    // after it, as on the ordinary path below.
    if (reading.lastPage == ratingforms::LastPage::Yes) {
        knownLastPage_ = page_;
        ++page_;
        end(RunEnd::Kind::ItemEnd, {}, true);
        return;
    }
    ++page_;
    // The library's count may have come while the page was reported.
    if (countsNew_ && !pageCount_) {
        // The run holds here, still running for isRunning, until pageCounted calls goOn.
        awaitingCount_ = true;
        return;
    }
    goOn();
}

void CollectionRun::pageCounted(std::optional<qint64> newRatings) {
    if (!countsNew_)
        return;
    pageCount_ = newRatings;
    // The library can no longer tell: from here on the run reads as any other.
    if (!newRatings)
        countsNew_ = false;
    // A count that arrived during pageAdded is only stored: takeReading finds it and calls goOn
    // itself.
    if (!awaitingCount_)
        return;
    awaitingCount_ = false;
    goOn();
}

void CollectionRun::goOn() {
    if (pageCount_) {
        const qint64 count = *pageCount_;
        pageCount_.reset();
        // Zero new ratings means the library already held the page. The end claims no last page,
        // so lastPageReached stays false.
        if (count == 0) {
            end(RunEnd::Kind::ItemEnd, QStringLiteral("every rating of the page was kept before"));
            return;
        }
    }
    // page_ has already moved on, so in a run up to page 5, page_ is 6 after page 5 and the run
    // finishes.
    if (request_.lastPageWanted != 0 && page_ > request_.lastPageWanted) {
        end(RunEnd::Kind::Finished);
        return;
    }
    pauseBeforeNextPage();
}

void CollectionRun::retryOrEnd(RunEnd::Kind kind, const QString& reason) {
    // Single pages never retry. Otherwise attempts_ 0 and 1 wait 10 s and 30 s, and the next
    // failure ends the run. page_ was not moved on, so the same page is asked for again.
    if (!request_.singlePage && attempts_ < int(std::size(kRetryWaits))) {
        const qint64 wait = scaled(kRetryWaits[attempts_]);
        ++attempts_;
        qCInfo(lcCollect).noquote() << "page" << page_ << "of item" << item_.itemId
                                    << "not read:" << reason << "- trying again in" << wait << "ms";
        waitFor(wait, attempts_);
        return;
    }
    end(kind, reason);
}

void CollectionRun::pauseBeforeNextPage() {
    const qint64 low = scaled(request_.minPause);
    const qint64 high = std::max(low, scaled(request_.maxPause));
    // bounded(n) gives 0 to n-1, so the pause lies in [low, high]: 3 s to 7 s gives 3000 to 7000
    // ms.
    const qint64 pause = low + qint64(QRandomGenerator::global()->bounded(quint64(high - low + 1)));
    if (pause == 0) {
        // No pause asked for: the page arrived through the event loop, so asking for the next
        // one here nests nothing.
        requestRatingPage();
        return;
    }
    waitFor(pause, 0);
}

void CollectionRun::waitFor(qint64 wait, int retry) {
    // Only one timeout slot is connected at a time, so a retry wait replaces a pause and never
    // adds a second request.
    wait_->disconnect(this);
    connect(wait_, &QTimer::timeout, this, [this] {
        countdown_->stop();
        retry_ = 0;
        requestRatingPage();
    });
    retry_ = retry;
    waitEndsMs_ = QDateTime::currentMSecsSinceEpoch() + wait;
    wait_->start(int(wait));
    countdown_->start();
    // Rounded up, so 2500 ms shows as 3 s.
    reportProgress(int((wait + 999) / 1000));
}

void CollectionRun::countDown() {
    const qint64 left = waitEndsMs_ - QDateTime::currentMSecsSinceEpoch();
    // Rounded up like the first report, and held at 0 once the timer is late: 1200 ms left shows
    // 2.
    reportProgress(int(std::max<qint64>(0, (left + 999) / 1000)));
}

void CollectionRun::reportProgress(int secondsToNext) {
    Q_EMIT progress({page_, collection_->records(), secondsToNext, knownLastPage_, retry_});
}

void CollectionRun::end(RunEnd::Kind kind, const QString& reason, bool lastPageReached) {
    // The timers stop first, so no pause or retry can ask for a page after ended.
    awaitingCount_ = false;
    wait_->stop();
    wait_->disconnect(this);
    countdown_->stop();
    retry_ = 0;
    RunEnd runEnd;
    runEnd.kind = kind;
    runEnd.singlePage = request_.singlePage;
    runEnd.page = page_;
    runEnd.lastPageReached = lastPageReached;
    runEnd.reason = reason;
    // A refused link or page leaves the collection as it was.
    if (accepted_ && !request_.singlePage) {
        collection_->setLastPageReached(lastPageReached);
        // A run that cannot go on sets the resume page to 0; one that can keeps page_, the page it
        // would read next.
        collection_->setResumePage(runEnd.isResumable() ? page_ : 0);
    }
    qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "ended at page" << page_
                                << int(kind) << reason;
    Q_EMIT ended(runEnd);
}
