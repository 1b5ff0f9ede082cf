#include "collect/CollectionRun.h"

#include "collect/Harvest.h"
#include "collect/ItemPage.h"
#include "collect/Messages.h"
#include "collect/PageNumber.h"
#include "net/Fetch.h"
#include "net/Hosts.h"

#include <QLoggingCategory>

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

} // namespace

CollectionRun::CollectionRun(QObject* parent) : QObject(parent) {}

CollectionRun::~CollectionRun() {
    cancel();
}

void CollectionRun::start(const Request& request) {
    cancel();
    request_ = request;
    item_ = Item{};
    item_.page = request.page;
    if (!pagenumber::isNumeric(request.page)) {
        stop({StopKind::Refused, texts::NotANumber, {}, {}, false});
        return;
    }
    const QString taobaoHost = hosts::taobaoHost();
    const QString tmallHost = hosts::tmallHost();
    const links::Intake intake = links::checkLink(request.link, taobaoHost, tmallHost);
    if (intake.refusal) {
        stop({StopKind::Refused, refusalMessage(*intake.refusal), {}, {}, false});
        return;
    }
    item_.market = *links::marketOf(request.link, taobaoHost, tmallHost);
    item_.itemId = intake.itemId;
    item_.titlePiece = request.titlePiece;

    // The Tmall item page is read the plain way, without the cache header.
    const bool getBody = intake.path == links::FetchPath::GetBody;
    reply_ = fetch::get({request.link, getBody ? kGetBodyHeaders : fetch::Headers{}}, this);
    connect(reply_, &fetch::Reply::finished, this, &CollectionRun::itemPageArrived);
    qCInfo(lcCollect).noquote() << "run started for item" << item_.itemId << "page" << request.page;
    Q_EMIT itemPageRequested(item_);
}

void CollectionRun::cancel() {
    if (reply_) {
        reply_->cancel();
        reply_ = nullptr;
        qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "cancelled";
    }
    itemPage_.clear();
    ratingPage_.clear();
}

void CollectionRun::itemPageArrived(const fetch::Result& reply) {
    reply_ = nullptr;
    if (!reply.isPage() || reply.body.isEmpty()) {
        stop({StopKind::Failed, texts::ItemPageFailed, texts::StatusItemPageFailed,
              unreadReason(reply), false});
        return;
    }
    itemPage_ = reply.body;
    const QString sellerPiece = itempage::sellerPiece(itemPage_, item_.market).value_or(QString());
    item_.sellerId = itempage::sellerId(sellerPiece, item_.market);
    if (std::optional<QString> piece = itempage::titlePiece(itemPage_))
        item_.titlePiece = *piece;
    item_.title = itempage::itemTitle(item_.titlePiece);
    item_.ratingAddress = itempage::ratingAddress(item_.market, hosts::rateHost(), item_.sellerId,
                                                  item_.itemId, request_.page);

    reply_ = fetch::get({item_.ratingAddress, kGetBodyHeaders}, this);
    connect(reply_, &fetch::Reply::finished, this, &CollectionRun::ratingPageArrived);
    Q_EMIT ratingPageRequested(item_);
}

void CollectionRun::ratingPageArrived(const fetch::Result& reply) {
    reply_ = nullptr;
    if (!reply.isPage() || reply.body.isEmpty()) {
        stop({StopKind::Failed, texts::RatingPageFailed, texts::StatusRatingPageFailed,
              unreadReason(reply), false});
        return;
    }
    if (itempage::isRefusal(reply.body)) {
        stop({StopKind::Failed, texts::AccessRefused, texts::StatusAccessRefused,
              QStringLiteral("the marketplace refused access"), true});
        return;
    }
    ratingPage_ = reply.body;
    harvest();
}

void CollectionRun::harvest() {
    const harvest::Delimiters found = harvest::findDelimiters(ratingPage_);
    if (found.nullMarker) {
        stop({StopKind::NoRatings, texts::NoRatings, {}, {}, true});
        return;
    }
    const harvest::Anonymous anonymous =
        request_.dropAnonymous ? harvest::Anonymous::Drop : harvest::Anonymous::Keep;
    Result result;
    harvest::Outcome outcome;
    if (std::optional<ratingforms::JsonList> list = ratingforms::readJsonList(ratingPage_)) {
        outcome = harvest::harvestRatings(list->ratings, anonymous);
        result.lastPage = list->lastPage;
    } else if (found.anyRecordKey()) {
        harvest::Pieces pieces;
        outcome =
            harvest::harvestPage(ratingPage_, found, qint64(found.nick.size()), pieces, anonymous);
    } else {
        stop({StopKind::Failed, texts::PageNotUnderstood, texts::StatusPageNotUnderstood,
              QStringLiteral("rating page not understood"), true});
        return;
    }
    result.item = item_;
    result.rows = std::move(outcome.rows);
    result.good = outcome.good;
    result.neutral = outcome.neutral;
    result.bad = outcome.bad;
    result.buyerNames = std::move(outcome.buyerNames);
    qCInfo(lcCollect).noquote() << "run for item" << item_.itemId << "finished with"
                                << result.buyerNames.count(u"\r\n") << "records";
    Q_EMIT finished(result);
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
