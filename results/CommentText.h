// The comment of a rating row, cleaned for reading, and the texts built around it.
#pragma once

#include <QString>

namespace comments {

// Removes the page's "\u0001" escapes, writes "&hellip;" as an ellipsis, "<br/>" as CR LF and
// drops the "\n" escapes; exact forms only, in that order.
QString clean(QString stored);

// A comment as the list shows it: cleaned, each line break one space.
QString listText(const QString& stored);

// A comment as a table cell holds it: cleaned, each line break one LF.
QString cellText(const QString& stored);

// Title of the balloon over the list: "用户：" and the nickname.
QString balloonTitle(const QString& nick);
// Text of the balloon: a line naming the rating, then the cleaned comment.
QString balloonText(const QString& rating, const QString& stored);
// Caption above the comment in the viewer.
QString viewerCaption(const QString& nick, const QString& rating);

} // namespace comments
