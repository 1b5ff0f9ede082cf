// A buyer's rating as data, whichever form the rating page wrote it in.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

enum class Grade { None, Good, Neutral, Bad };

// The texts first and the small fields last, so that no padding comes between them: a long
// list holds many ratings.
struct Rating {
    QString id;       // exactly as the page writes it; empty where the form has none
    QString dateText; // as the page writes it
    QString comment;  // raw: escapes, entities and tags as the page has them
    QString followUp; // raw, as the comment
    QString nickname;
    QString credit; // as the page writes it
    QString variant;
    QDate date;      // where the text reads as a day
    qint64 page = 0; // the rating page it came from
    Grade grade = Grade::None;
    // Whether the buyer chose to be anonymous, where the rating says so itself.
    std::optional<bool> anonymous;
};

// "1" good, "0" neutral, "-1" bad; any other value has no grade.
Grade gradeOf(QStringView value);

// The word a list or a file shows for a grade: 好评, 中评, 差评; empty for none.
QString gradeWord(Grade grade);

// The variant as the lists and files show it: each "&nbsp;" a space.
QString shownVariant(const QString& variant);

// `rating` with texts every file and the library keep as they are: each lone surrogate and each
// U+FFFE and U+FFFF becomes U+FFFD, and a text's leading U+FEFFs go (SQLite takes one for a
// byte-order mark and drops it).
void cleanTexts(Rating& rating);

// A yes-or-no flag (whether a buyer is anonymous, whether a page follows) as the lists write
// it: true or 1, false or 0; none for any other value.
std::optional<bool> flagOf(QStringView value);

// Older pages show anonymous buyers with stars in their nicknames.
bool isMaskedNickname(QStringView nickname);

// Whether the buyer is anonymous: the rating's own flag where it has one (today every nickname
// is masked), else a masked nickname.
bool isAnonymous(const Rating& rating);

// The day a rating's date text names, read on `today`, the day of the run in the marketplace's
// time: "2026-11-10", "2026.11.10" or "2026年11月10日", each also followed by a time, or "11.10",
// the latest such day that is not after `today`. Invalid for any other text, an impossible day,
// a day before the marketplaces existed (2003) or after `today`.
QDate dateOf(QStringView text, const QDate& today);

// The marketplace's day (China's time, UTC+8) at `instant`.
QDate marketDay(const QDateTime& instant);
