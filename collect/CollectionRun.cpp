#include "collect/CollectionRun.h"

#include "collect/Harvest.h"
#include "collect/ItemPage.h"
#include "collect/Messages.h"
#include "collect/PageNumber.h"
#include "collect/PastedLink.h"
#include "collect/RatingPage.h"
#include "net/Fetch.h"
#include "net/Session.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

Q_LOGGING_CATEGORY(lcCollect, "vantor.collect", QtWarningMsg)

namespace {

const fetch::Headers kGetBodyHeaders = {{"If-Modified-Since", "0"}};

QString refusalMessage(links::Refusal refusal) {
    switch (refusal) {
    case links::Refusal::EmptyLink:
        return texts::EmptyLink;
    case links::Refusal::BadAddress:
        return texts::BadAddress;
    case links::Refusal::NoItemId:
        break;
    }
    return texts::NoItemId;
}

// A page the run cannot use: the fetch failed, or it gave an empty text.
QString unreadReason(const fetch::Result& reply) {
    return reply.isPage() ? QStringLiteral("empty page") : reply.reason;
}

// Waits before the second and third try of a rating page that could not be read.
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::seconds(10),
                                                     std::chrono::seconds(30)};

// A page's ratings in order: two pages with the same fingerprint list the same ratings.
QByteArray fingerprint(const QList<ResultRow>& rows) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const ResultRow& row : rows) {
        for (int column : {ResultList::Nickname, ResultList::Comment, ResultList::Rating}) {
            const QString& text = row.cell(column);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()),
                                        text.size() * qsizetype(sizeof(char16_t))));
            hash.addData(QByteArrayView("\0", 2));
        }
    }
    return hash.result();
}

} // namespace

CollectionRun::CollectionRun(fetch::Fetcher& fetcher, QObject* parent)
    : QObject(parent), fetcher_(fetcher) {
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
    return reply_ != nullptr || wait_->isActive();
}

void CollectionRun::start(const Request& request) {
    cancel();
    request_ = request;
    item_ = Item{};
    item_.page = request.page;
    page_ = 0;
    firstAdded_ = lastAdded_ = ratings_ = knownLastPage_ = 0;
    attempts_ = 0;
    // A run that continues a stopped one still knows its last page and the ratings listed.
    if (!request.continuing) {
        previousFingerprint_.clear();
        listedIds_.clear();
    }
    if (request.allPages) {
        const std::optional<qint64> first = pagenumber::wholePage(request.page);
        if (!first || (request.lastPageWanted != 0 && request.lastPageWanted < *first)) {
            stop({StopKind::Refused, texts::NotANumber, {}, {}, false});
            return;
        }
        page_ = *first;
    } else if (!pagenumber::wholePage(request.page)) {
        stop({StopKind::Refused, texts::NotANumber, {}, {}, false});
        return;
    }
    const QString& taobaoHost = fetcher_.hosts().taobao;
    const QString& tmallHost = fetcher_.hosts().tmall;
    const pastedlink::Reading pasted = pastedlink::read(request.link, taobaoHost, tmallHost);
    if (pasted.shortLink) {
        stop({StopKind::Refused, texts::ShortLink, {}, {}, false});
        return;
    }
    request_.link = pasted.link;
    const links::Intake intake = links::checkLink(request_.link, taobaoHost, tmallHost);
    if (intake.refusal) {
        stop({StopKind::Refused, refusalMessage(*intake.refusal), {}, {}, false});
        return;
    }
    item_.market = *links::marketOf(request_.link, taobaoHost, tmallHost);
    item_.itemId = intake.itemId;
    item_.titlePiece = request.titlePiece;

    // The Tmall item page is read the plain way, without the cache header.
    const bool getBody = intake.path == links::FetchPath::GetBody;
    const QString itemAddress =
        request.cookie.isEmpty() ? request_.link : session::secured(request_.link);
    reply_ = fetcher_.get(
        {itemAddress, getBody ? kGetBodyHeaders : fetch::Headers{}, request.cookie}, this);
    connect(reply_, &fetch::Reply::finished, this, &CollectionRun::itemPageArrived);
    qCInfo(lcCollect).noquote() << "run started for item" << item_.itemId << "page" << request.page
                                << (request.allPages ? "on" : "");
    Q_EMIT itemPageRequested(item_);
}

void CollectionRun::cancel() {
    ++generation_;
    const bool running = isRunning();
    if (reply_) {
        reply_->cancel();
        reply_ = nullptr;
    }
    wait_->stop();
    wait_->disconnect(this);
    countdown_->stop();
    retry_ = 0;
    if (running)
        qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "cancelled";
    itemPage_.clear();
    ratingPage_.clear();
}

void CollectionRun::stopCollecting() {
    if (!isCollectingAllPages())
        return;
    if (reply_) {
        reply_->cancel();
        reply_ = nullptr;
    }
    endPages(Stop{StopKind::Stopped, {}, texts::StatusStopped, QStringLiteral("stopped"), false},
             false);
}

void CollectionRun::itemPageArrived(const fetch::Result& reply) {
    reply_ = nullptr;
    if (endedAtLogin(reply))
        return;
    if (!reply.isPage() || reply.body.isEmpty()) {
        endWith({StopKind::Failed, texts::ItemPageFailed, texts::StatusItemPageFailed,
                 unreadReason(reply), false});
        return;
    }
    itemPage_ = reply.body;
    const QString sellerPiece = itempage::sellerPiece(itemPage_, item_.market).value_or(QString());
    item_.sellerId = itempage::sellerId(sellerPiece, item_.market);
    if (std::optional<QString> piece = itempage::titlePiece(itemPage_))
        item_.titlePiece = *piece;
    item_.title = itempage::itemTitle(item_.titlePiece);
    requestRatingPage();
}

void CollectionRun::requestRatingPage() {
    if (request_.allPages)
        item_.page = QString::number(page_);
    item_.ratingAddress = itempage::ratingAddress(item_.market, fetcher_.hosts().rate,
                                                  item_.sellerId, item_.itemId, item_.page);
    if (!request_.cookie.isEmpty())
        item_.ratingAddress = session::secured(item_.ratingAddress);
    reply_ = fetcher_.get({item_.ratingAddress, kGetBodyHeaders, request_.cookie}, this);
    connect(reply_, &fetch::Reply::finished, this, &CollectionRun::ratingPageArrived);
    const quint64 generation = generation_;
    Q_EMIT ratingPageRequested(item_);
    if (request_.allPages && generation == generation_)
        reportProgress(-1);
}

void CollectionRun::ratingPageArrived(const fetch::Result& reply) {
    reply_ = nullptr;
    if (endedAtLogin(reply))
        return;
    if (!reply.isPage() || reply.body.isEmpty()) {
        if (request_.allPages)
            retryOrEnd(texts::RatingPageFailed, texts::statusPageFailed(page_),
                       unreadReason(reply));
        else
            stop({StopKind::Failed, texts::RatingPageFailed, texts::StatusRatingPageFailed,
                  unreadReason(reply), false});
        return;
    }
    ratingPage_ = reply.body;
    ratingpage::Reading reading = ratingpage::read(ratingPage_);
    if (ratingpage::isRefusal(ratingPage_, reading)) {
        const QString reason = QStringLiteral("the marketplace refused access");
        if (request_.allPages)
            endPages(Stop{StopKind::Failed, texts::AccessRefused, texts::statusPageRefused(page_),
                          reason, false},
                     false);
        else
            stop(
                {StopKind::Failed, texts::AccessRefused, texts::StatusAccessRefused, reason, true});
        return;
    }
    if (request_.allPages)
        harvestNextPage(reading);
    else
        harvestSinglePage(reading);
}

bool CollectionRun::endedAtLogin(const fetch::Result& reply) {
    if (reply.failure != fetch::Failure::LoginRequired)
        return false;
    endWith({StopKind::Failed, texts::LoginExpired, texts::StatusLoginNeeded, reply.reason, false});
    return true;
}

void CollectionRun::endWith(Stop stop) {
    // A run over many pages keeps its rows and can be continued from where it stands.
    if (request_.allPages)
        endPages(std::move(stop), false);
    else
        this->stop(std::move(stop));
}

harvest::Outcome CollectionRun::readRecords(ratingpage::Reading& reading,
                                            harvest::Anonymous anonymous, Result& result) {
    if (std::optional<ratingforms::JsonList>& list = reading.list) {
        result.lastPage = list->lastPage;
        if (list->lastPageNumber > 0)
            knownLastPage_ = list->lastPageNumber;
        if (request_.allPages) {
            // The marketplace shifts its pages while new ratings arrive: one already listed
            // goes.
            list->ratings.removeIf([this](const ratingforms::Rating& r) {
                return !r.id.isEmpty() && listedIds_.contains(r.id);
            });
            for (const ratingforms::Rating& r : list->ratings) {
                if (!r.id.isEmpty())
                    listedIds_.insert(r.id);
            }
        }
        result.records = list->ratings.size();
        return harvest::harvestRatings(list->ratings, anonymous);
    }
    harvest::Pieces pieces;
    result.records = reading.records;
    return harvest::harvestPage(ratingPage_, reading.found, result.records, pieces, anonymous);
}

void CollectionRun::takeRows(Result& result, harvest::Outcome outcome) const {
    result.item = item_;
    result.rows = std::move(outcome.rows);
    for (ResultRow& row : result.rows)
        row.page = item_.page;
    result.good = outcome.good;
    result.neutral = outcome.neutral;
    result.bad = outcome.bad;
    result.buyerNames = std::move(outcome.buyerNames);
}

void CollectionRun::harvestSinglePage(ratingpage::Reading& reading) {
    using Kind = ratingpage::Reading::Kind;
    if (reading.kind == Kind::NoRatings) {
        stop({StopKind::NoRatings, texts::NoRatings, {}, {}, true});
        return;
    }
    if (reading.kind == Kind::NotUnderstood) {
        stop({StopKind::Failed, texts::PageNotUnderstood, texts::StatusPageNotUnderstood,
              QStringLiteral("rating page not understood"), true});
        return;
    }
    const harvest::Anonymous anonymous =
        request_.dropAnonymous ? harvest::Anonymous::Drop : harvest::Anonymous::Keep;
    Result result;
    harvest::Outcome outcome = readRecords(reading, anonymous, result);
    takeRows(result, std::move(outcome));
    qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "finished with"
                                << result.records << "records";
    Q_EMIT finished(result);
}

void CollectionRun::harvestNextPage(ratingpage::Reading& reading) {
    using Kind = ratingpage::Reading::Kind;
    const qint64 firstPage = pagenumber::wholePage(request_.page).value_or(0);
    // Nothing collected yet, and this is the page the run started from.
    const bool atStart = page_ == firstPage && firstAdded_ == 0;
    if (reading.kind == Kind::NoRatings) {
        if (atStart && firstPage > 1) {
            endAtItemEnd();
        } else if (atStart && !request_.continuing) {
            // The item has no ratings at all.
            countdown_->stop();
            stop({StopKind::NoRatings, texts::NoRatings, {}, {}, true});
        } else {
            endPages(std::nullopt, true);
        }
        return;
    }
    if (reading.kind == Kind::NotUnderstood) {
        retryOrEnd(texts::PageNotUnderstood, texts::statusPageFailed(page_),
                   QStringLiteral("rating page not understood"));
        return;
    }
    Result result;
    harvest::Outcome outcome = readRecords(reading, harvest::Anonymous::Keep, result);

    // A page that gives nothing new: the list ran out, or the page before came again.
    const QByteArray print = fingerprint(outcome.rows);
    if (result.records == 0 || print == previousFingerprint_) {
        if (knownLastPage_ > page_) {
            // The list names later pages: this one was not read as it should have been.
            const QString noNew = texts::statusNoNewRatings(page_);
            retryOrEnd(noNew, noNew, QStringLiteral("no new ratings before the last page"));
        } else if (atStart && firstPage > 1 && reading.records == 0) {
            endAtItemEnd();
        } else {
            endPages(std::nullopt, true);
        }
        return;
    }
    previousFingerprint_ = print;
    attempts_ = 0;
    if (request_.dropAnonymous)
        outcome.rows.removeIf(harvest::isAnonymous);

    takeRows(result, std::move(outcome));
    ratings_ += result.records;
    if (firstAdded_ == 0)
        firstAdded_ = page_;
    lastAdded_ = page_;
    // A receiver may cancel the run; nothing of it is reported after that.
    const quint64 generation = generation_;
    Q_EMIT pageHarvested(result);
    if (generation != generation_)
        return;
    reportProgress(-1);
    if (generation != generation_)
        return;
    if (result.lastPage == ratingforms::LastPage::Yes) {
        knownLastPage_ = page_;
        ++page_;
        endPages(std::nullopt, true);
        return;
    }
    if (request_.lastPageWanted != 0 && page_ >= request_.lastPageWanted) {
        ++page_;
        endPages(std::nullopt, false);
        return;
    }
    ++page_;
    pauseBeforeNextPage();
}

void CollectionRun::endAtItemEnd() {
    endPages(Stop{StopKind::ItemEnd, texts::NoMoreRatings, texts::StatusNoMoreRatings, {}, false},
             true);
}

void CollectionRun::retryOrEnd(const QString& message, const QString& status,
                               const QString& reason) {
    if (attempts_ < int(std::size(kRetryWaits))) {
        const qint64 wait = scaled(kRetryWaits[attempts_]);
        ++attempts_;
        qCInfo(lcCollect).noquote() << "page" << page_ << "of item" << item_.itemId
                                    << "not read:" << reason << "- trying again in" << wait << "ms";
        waitFor(wait, attempts_);
        return;
    }
    endPages(Stop{StopKind::Failed, message, status, reason, false}, false);
}

void CollectionRun::waitFor(qint64 wait, int retry) {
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
    reportProgress(int((wait + 999) / 1000));
}

void CollectionRun::pauseBeforeNextPage() {
    const qint64 low = scaled(request_.minPause);
    const qint64 high = std::max(low, scaled(request_.maxPause));
    const qint64 pause = low + qint64(QRandomGenerator::global()->bounded(quint64(high - low + 1)));
    if (pause == 0) {
        // No pause asked for: the page arrived through the event loop, so asking for the next
        // one here nests nothing.
        requestRatingPage();
        return;
    }
    waitFor(pause, 0);
}

void CollectionRun::countDown() {
    const qint64 left = waitEndsMs_ - QDateTime::currentMSecsSinceEpoch();
    reportProgress(int(std::max<qint64>(0, (left + 999) / 1000)));
}

void CollectionRun::reportProgress(int secondsToNext) {
    Q_EMIT progress({page_, ratings_, secondsToNext, knownLastPage_, retry_});
}

void CollectionRun::endPages(std::optional<Stop> stop, bool lastPageReached) {
    wait_->stop();
    wait_->disconnect(this);
    countdown_->stop();
    retry_ = 0;
    PagesEnding ending;
    ending.stop = std::move(stop);
    ending.lastPageReached = lastPageReached;
    ending.firstPage = firstAdded_;
    ending.lastPage = lastAdded_;
    ending.nextPage = page_;
    qCInfo(lcCollect).noquote() << "run over the pages of item" << item_.itemId << "ended at page"
                                << page_ << (ending.stop ? ending.stop->reason : QString());
    Q_EMIT pagesEnded(ending);
}

void CollectionRun::stop(Stop stop) {
    if (stop.resetsCollection) {
        itemPage_.clear();
        ratingPage_.clear();
    }
    qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "stopped:" << stop.message
                                << stop.reason;
    Q_EMIT stopped(stop);
}
