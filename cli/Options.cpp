/*
 * Reads the --page, --pages and --delay texts. readRange does the range work once, returning
 * either a range or a refusal, so parsePageRange and pageRangeRefusal always agree on what they
 * accept. Each page is judged by pagenumber::wholePage.
 */
#include "cli/Options.h"

#include "collect/PageNumber.h"

#include <QRegularExpression>

namespace {

struct RangeReading {
    std::optional<PageRange> range;
    QString refusal; // empty when the range is taken
};

RangeReading readRange(const QString& text) {
    // Exactly one hyphen: "3-7" captures "3" and "7", "3-" captures "3" and an empty text; "3-5-7"
    // fails the match.
    static const QRegularExpression shape(QStringLiteral(R"(^([^-]*)-([^-]*)$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {std::nullopt, QStringLiteral("--pages \"%1\" refused: write A-B or A-").arg(text)};
    const std::optional<qint64> first = pagenumber::wholePage(match.captured(1));
    if (!first)
        return {std::nullopt, pageRefusal(match.captured(1))};
    // An open end is stored as last 0, which means up to the item's last page.
    if (match.captured(2).isEmpty())
        return {PageRange{*first, 0}, QString()};
    const std::optional<qint64> last = pagenumber::wholePage(match.captured(2));
    if (!last)
        return {std::nullopt, pageRefusal(match.captured(2))};
    // Equal pages such as "5-5" are taken; "7-3" is refused naming page 3 before page 7.
    if (*last < *first)
        return {std::nullopt, QStringLiteral("--pages \"%1\" refused: page %2 comes before page %3")
                                  .arg(text)
                                  .arg(*last)
                                  .arg(*first)};
    return {PageRange{*first, *last}, QString()};
}

} // namespace

std::optional<PageRange> parsePageRange(const QString& text) {
    return readRange(text).range;
}

QString pageRefusal(const QString& text) {
    if (pagenumber::wholePage(text))
        return QString();
    return QStringLiteral("page \"%1\" refused: a page is a whole number from 1 to %2")
        .arg(text)
        .arg(pagenumber::LastPage);
}

QString pageRangeRefusal(const QString& text) {
    return readRange(text).refusal;
}

std::optional<PauseRange> parsePauseRange(const QString& text) {
    // "0" alone means no pause; "0-0" reaches the same result through the pattern.
    if (text == u"0")
        return PauseRange{0, 0};
    // One to four digits per side, so at most 9999 seconds, and toInt() cannot overflow.
    static const QRegularExpression range(QStringLiteral(R"(^(\d{1,4})-(\d{1,4})$)"));
    const QRegularExpressionMatch match = range.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const PauseRange pause{match.captured(1).toInt(), match.captured(2).toInt()};
    // "10-5" is refused; "5-5" gives a fixed pause.
    if (pause.minSeconds > pause.maxSeconds)
        return std::nullopt;
    return pause;
}
