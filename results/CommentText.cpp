#include "results/CommentText.h"

#include <algorithm>
#include <utility>

namespace comments {

QString clean(QString stored) {
    stored.remove(QStringLiteral("\\u0001"));
    stored.replace(QStringLiteral("&hellip;"), QStringLiteral("\u2026"));
    stored.replace(QStringLiteral("<br/>"), QStringLiteral("\r\n"));
    stored.remove(QStringLiteral("\\n"));
    return stored;
}

namespace {

// Whether the stored text may not be cut before `c`. A character that no cleaning step reads
// stays itself through every step, so no form can reach across it; a line feed may finish a
// CR LF, a low surrogate a character.
bool joinsThePrevious(QChar c) {
    if (c.unicode() >= 0x80)
        return c.isLowSurrogate();
    return QStringView(u"\\u01&helip;<br/>n\n").contains(c);
}

// Replaces each line break (CR LF, CR or LF) with `with`.
QString joinLines(QString text, QChar with) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', with);
    return text;
}

// The start of the stored comment cleaned and shown by `shown`: past `limit` UTF-16 units cut,
// one unit sooner rather than split a character, with "…".
template <typename Shown> QString shownStart(const QString& stored, qsizetype limit, Shown shown) {
    CleanedPieces pieces(stored);
    QString text;
    // Cleaning never lengthens a text: as many stored characters as are missing come closest.
    while (text.size() <= limit && !pieces.atEnd())
        text += shown(pieces.next(limit + 1 - text.size()));
    if (text.size() <= limit)
        return text;
    const bool pairAtCut = text.at(limit - 1).isHighSurrogate() && text.at(limit).isLowSurrogate();
    text.truncate(pairAtCut ? limit - 1 : limit);
    return text + u'\u2026';
}

} // namespace

CleanedPieces::CleanedPieces(QString stored) : stored_(std::move(stored)) {}

QString CleanedPieces::next(qsizetype length) {
    qsizetype end = std::min(next_ + std::max<qsizetype>(length, 1), stored_.size());
    while (end < stored_.size() && joinsThePrevious(stored_.at(end)))
        ++end;
    const qsizetype start = std::exchange(next_, end);
    return clean(stored_.sliced(start, end - start));
}

QString listText(const QString& stored) {
    return shownStart(stored, kListLength,
                      [](QString piece) { return joinLines(std::move(piece), u' '); });
}

QString cellText(const QString& stored) {
    return joinLines(clean(stored), u'\n');
}

QString balloonTitle(const QString& nick) {
    return QStringLiteral("用户：") + nick;
}

QString balloonText(const QString& rating, const QString& stored) {
    return QStringLiteral("给了一个") + rating + QStringLiteral("并且说:\r\n") +
           shownStart(stored, kBalloonLength, [](QString piece) { return piece; });
}

QString viewerCaption(const QString& nick, const QString& rating) {
    return QStringLiteral("用户：") + nick + QStringLiteral("给了一个") + rating +
           QStringLiteral("并且说:");
}

} // namespace comments
