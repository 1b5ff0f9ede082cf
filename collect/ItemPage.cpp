#include "collect/ItemPage.h"

#include "collect/Harvest.h"

#include <QUrl>

namespace itempage {

namespace {

constexpr qsizetype kTitleLength = 35;

QStringView sellerMarker(links::Market market) {
    return market == links::Market::Taobao ? QStringView(u"sm-") : QStringView(u"userid=");
}

// The text after the first `marker` up to the next one or the end.
std::optional<QString> pieceAfter(QStringView text, QStringView marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + marker.size();
    const qsizetype next = text.indexOf(marker, begin);
    return text.sliced(begin, (next < 0 ? text.size() : next) - begin).toString();
}

QString queryValue(QStringView value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

} // namespace

std::optional<QString> sellerPiece(QStringView page, links::Market market) {
    return pieceAfter(page, sellerMarker(market));
}

QString sellerId(QStringView sellerPiece, links::Market market) {
    const QChar delimiter = market == links::Market::Taobao ? u',' : u';';
    const qsizetype at = sellerPiece.indexOf(delimiter);
    return at < 0 ? QString() : sellerPiece.first(at).toString();
}

std::optional<QString> titlePiece(QStringView page) {
    return pieceAfter(page, u"<title>");
}

QString itemTitle(QStringView titlePiece) {
    const qsizetype dash = titlePiece.indexOf(u'-');
    if (dash < 0)
        return {};
    QStringView title = titlePiece.first(dash);
    // Counted in characters: a pair of surrogates is one.
    qsizetype end = 0;
    for (qsizetype count = 0; end < title.size() && count < kTitleLength; ++count)
        end += (title[end].isHighSurrogate() && end + 1 < title.size()) ? 2 : 1;
    return title.first(end).toString();
}

QString ratingAddress(links::Market market, QStringView rateHost, QStringView sellerId,
                      QStringView itemId, QStringView pageText) {
    const bool taobao = market == links::Market::Taobao;
    QString address = QStringLiteral("http://");
    address += rateHost;
    address += taobao ? u"/detail_rate.htm?userNumId=" : u"//detail_rate.htm?userNumId=";
    address += queryValue(sellerId);
    address += u"&auctionNumId=";
    address += queryValue(itemId);
    address += taobao ? u"&showContent=1&currentPage=" : u"&&showContent=0&currentPage=";
    address += queryValue(pageText);
    address += u"&ismore=0&siteID=7&order=1";
    return address;
}

bool isRefusal(QStringView ratingPage) {
    if (ratingPage.contains(harvest::NickDelimiter) || ratingPage.contains(harvest::NullMarker))
        return false;
    return ratingPage.contains(u"rgv587_flag") || ratingPage.contains(u"x5secdata") ||
           ratingPage.contains(u"_____tmd_____");
}

} // namespace itempage
