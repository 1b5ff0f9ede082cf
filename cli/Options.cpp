#include "cli/Options.h"

#include <QRegularExpression>

std::optional<PageRange> parsePageRange(const QString& text) {
    static const QRegularExpression range(QStringLiteral(R"(^(\d{1,15})-(\d{0,15})$)"));
    const QRegularExpressionMatch match = range.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    PageRange pages{match.captured(1).toLongLong(), match.captured(2).toLongLong()};
    if (pages.first < 1 || (!match.captured(2).isEmpty() && pages.last < pages.first))
        return std::nullopt;
    return pages;
}

std::optional<PauseRange> parsePauseRange(const QString& text) {
    if (text == u"0")
        return PauseRange{0, 0};
    static const QRegularExpression range(QStringLiteral(R"(^(\d{1,4})-(\d{1,4})$)"));
    const QRegularExpressionMatch match = range.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const PauseRange pause{match.captured(1).toInt(), match.captured(2).toInt()};
    if (pause.minSeconds > pause.maxSeconds)
        return std::nullopt;
    return pause;
}
