// Item page reading and the rating address: whatever the page, link and page box hold, the
// address keeps the rating host and path and carries the three values only in its query.
#include "collect/ItemPage.h"
#include "collect/Links.h"
#include "tests/fuzz/FuzzText.h"

#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>

namespace {

void checkPiece(const QString& page, QStringView marker, const std::optional<QString>& piece) {
    if (page.contains(marker) != piece.has_value())
        std::abort();
    if (piece && (piece->contains(marker) || !page.contains(marker.toString() + *piece)))
        std::abort();
}

void checkAddress(links::Market market, const QString& sellerId, const QString& itemId,
                  const QString& pageText) {
    const QString host = QStringLiteral("rate.taobao.com");
    const QUrl shape(itempage::ratingAddress(market, host, u"1", u"2", u"3"));
    const QUrl url(itempage::ratingAddress(market, host, sellerId, itemId, pageText));
    if (!url.isValid() || url.scheme() != shape.scheme() || url.host() != shape.host() ||
        url.port() != shape.port() || url.path() != shape.path() || !url.userInfo().isEmpty() ||
        url.hasFragment())
        std::abort();
    const QUrlQuery query(url);
    // Compared as the bytes the server receives: QUrl's own decoding turns Unicode
    // noncharacters into replacement characters.
    auto value = [&query](const char* key) {
        return QByteArray::fromPercentEncoding(
            query.queryItemValue(QString::fromLatin1(key), QUrl::FullyEncoded).toLatin1());
    };
    if (value("userNumId") != sellerId.toUtf8() || value("auctionNumId") != itemId.toUtf8() ||
        value("currentPage") != pageText.toUtf8() || value("siteID") != "7")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const links::Market market = (data[0] & 1) ? links::Market::Tmall : links::Market::Taobao;
    // The page, then the link and the page box text after separators.
    const QStringList parts = fuzzText(data + 1, size - 1).split(u'\x01');
    const QString& page = parts[0];
    const QString link = parts.value(1);
    const QString pageText = parts.value(2);

    const std::optional<QString> piece = itempage::sellerPiece(page, market);
    checkPiece(page, market == links::Market::Taobao ? u"sm-" : u"userid=", piece);
    const QString sellerId = itempage::sellerId(piece.value_or(QString()), market);
    if (!piece.value_or(QString()).startsWith(sellerId) || sellerId.contains(u',') ||
        (market == links::Market::Tmall && sellerId.contains(u';')))
        std::abort();

    const std::optional<QString> titlePiece = itempage::titlePiece(page);
    checkPiece(page, u"<title>", titlePiece);
    const QString title = itempage::itemTitle(titlePiece.value_or(QString()));
    if (title.contains(u'-') || !titlePiece.value_or(QString()).startsWith(title) ||
        title.toUcs4().size() > 35)
        std::abort();

    checkAddress(market, sellerId, links::itemId(link).value_or(link), pageText);
    itempage::isRefusal(page);
    return 0;
}
