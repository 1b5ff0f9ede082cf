#include "collect/HeadlessRun.h"

#include "collect/Harvest.h"
#include "collect/ItemPage.h"
#include "collect/Links.h"
#include "collect/Messages.h"
#include "collect/PageNumber.h"
#include "net/Fetch.h"
#include "net/FetchError.h"
#include "net/Hosts.h"

namespace headless {

namespace {

const fetch::Headers kGetBodyHeaders = {{"If-Modified-Since", "0"}};

QString readPage(const QString& address, const fetch::Headers& headers) {
    try {
        return fetch::get(address, headers, fetch::Wait::UserInputBlocked).body;
    } catch (const FetchError&) {
        return {};
    }
}

Result stopped(Result result, Outcome outcome, const QString& message) {
    result.outcome = outcome;
    result.message = message;
    return result;
}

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

} // namespace

Result run(const Options& options) {
    Result result;
    result.page = options.page;
    if (!pagenumber::isNumeric(options.page))
        return stopped(result, Outcome::Refused, texts::NotANumber);

    const QString taobaoHost = hosts::taobaoHost();
    const QString tmallHost = hosts::tmallHost();
    const links::Intake intake = links::checkLink(options.link, taobaoHost, tmallHost);
    if (intake.refusal)
        return stopped(result, Outcome::Refused, refusalMessage(*intake.refusal));
    result.itemId = intake.itemId;

    const QString itemPage =
        readPage(options.link,
                 intake.path == links::FetchPath::GetBody ? kGetBodyHeaders : fetch::Headers{});
    if (itemPage.isEmpty())
        return stopped(result, Outcome::Failed, texts::ItemPageFailed);

    const links::Market market = *links::marketOf(options.link, taobaoHost, tmallHost);
    const QString sellerPiece = itempage::SellerPiece(itemPage, market).value_or(QString());
    result.sellerId = itempage::SellerId(sellerPiece, market);
    result.title = itempage::ItemTitle(itempage::TitlePiece(itemPage).value_or(QString()));
    result.ratingAddress = itempage::ratingAddress(market, hosts::rateHost(), result.sellerId,
                                                   result.itemId, options.page);

    const QString ratingPage = readPage(result.ratingAddress, kGetBodyHeaders);
    if (ratingPage.isEmpty())
        return stopped(result, Outcome::Failed, texts::RatingPageFailed);
    if (itempage::isRefusal(ratingPage))
        return stopped(result, Outcome::Failed, texts::AccessRefused);
    const harvest::Delimiters found = harvest::findDelimiters(ratingPage);
    if (found.nullMarker)
        return stopped(result, Outcome::NoRatings, texts::NoRatings);

    harvest::Pieces pieces;
    harvest::Outcome harvested =
        harvest::harvestPage(ratingPage, found, qint64(found.nick.size()), pieces);
    result.good = harvested.good;
    result.neutral = harvested.neutral;
    result.bad = harvested.bad;
    result.buyerNames.reserve(harvested.rows.size());
    for (auto it = harvested.rows.crbegin(); it != harvested.rows.crend(); ++it)
        result.buyerNames << it->SubItems(3);
    result.rows = std::move(harvested.rows);
    if (!options.keepAnonymous)
        result.rows.removeIf(harvest::isAnonymous);
    return result;
}

} // namespace headless
