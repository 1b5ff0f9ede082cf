#include "results/CommentText.h"

namespace comments {

QString clean(QString stored) {
    stored.remove(QStringLiteral("\\u0001"));
    stored.replace(QStringLiteral("&hellip;"), QStringLiteral("\u2026"));
    stored.replace(QStringLiteral("<br/>"), QStringLiteral("\r\n"));
    stored.remove(QStringLiteral("\\n"));
    return stored;
}

namespace {
// Replaces each line break (CR LF, CR or LF) with `with`.
QString joinLines(QString text, QChar with) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', with);
    return text;
}
} // namespace

QString listText(const QString& stored) {
    return joinLines(clean(stored), u' ');
}

QString cellText(const QString& stored) {
    return joinLines(clean(stored), u'\n');
}

QString balloonTitle(const QString& nick) {
    return QStringLiteral("用户：") + nick;
}

QString balloonText(const QString& rating, const QString& stored) {
    return QStringLiteral("给了一个") + rating + QStringLiteral("并且说:\r\n") + clean(stored);
}

QString viewerCaption(const QString& nick, const QString& rating) {
    return QStringLiteral("用户：") + nick + QStringLiteral("给了一个") + rating +
           QStringLiteral("并且说:");
}

} // namespace comments
