// The comment of a rating row, cleaned for reading, and the texts built around it.
#pragma once

#include <QString>

namespace comments {

// How much of a comment the list and the balloon show, in UTF-16 units.
inline constexpr qsizetype kListLength = 300;
inline constexpr qsizetype kBalloonLength = 2000;

// Removes the page's "\u0001" escapes, writes "&hellip;" as an ellipsis, "<br/>" as CR LF and
// drops the "\n" escapes; exact forms only, in that order.
QString clean(QString stored);

// Cleans a stored comment a piece at a time, so that a long one is cleaned only as far as it is
// shown. A piece ends before a character that no cleaning step reads and that does not finish a
// character or a CR LF, so the pieces cleaned join to clean() of the whole.
class CleanedPieces {
public:
    explicit CleanedPieces(QString stored = {});
    bool atEnd() const { return next_ >= stored_.size(); }
    // The next piece cleaned: at least `length` stored characters, more where the text may not
    // be cut there.
    QString next(qsizetype length);

private:
    QString stored_;
    qsizetype next_ = 0;
};

// A comment as the list shows it: cleaned, each line break one space; past 300 UTF-16 units
// cut, with "…".
QString listText(const QString& stored);

// A comment as a table cell holds it: cleaned, each line break one LF.
QString cellText(const QString& stored);

// Title of the balloon over the list: "用户：" and the nickname.
QString balloonTitle(const QString& nick);
// Text of the balloon: a line naming the rating, then the cleaned comment; past 2,000 UTF-16
// units cut, with "…".
QString balloonText(const QString& rating, const QString& stored);
// Caption above the comment in the viewer.
QString viewerCaption(const QString& nick, const QString& rating);

} // namespace comments
