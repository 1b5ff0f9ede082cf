// Body decoding: any bytes under any Content-Type decode without a fault, and a declared or
// wholly valid UTF-8 body reads as UTF-8.
#include "net/Fetch.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The Content-Type, a line feed, then the body.
    const qsizetype split = input.indexOf('\n');
    const QByteArray contentType = split < 0 ? QByteArray() : input.first(split);
    const QByteArray body = split < 0 ? input : input.sliced(split + 1);

    const QString text = fetch::decodeBody(body, contentType);
    if (text.size() > 2 * body.size())
        std::abort();

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(body);
    if (fetch::decodeBody(body, "text/html; charset=utf-8") != asUtf8)
        std::abort();
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString wholeText = whole.decode(body);
    if (!whole.hasError() && !body.toLower().contains("<meta") &&
        fetch::decodeBody(body, "text/html") != wholeText)
        std::abort();
    return 0;
}
