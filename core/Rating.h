// A buyer's rating as data, whichever form the rating page wrote it in.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

enum class Grade { None, Good, Neutral, Bad };

struct Rating {
    QString id; // exactly as the page writes it; empty where the form has none
    Grade grade = Grade::None;
    QString dateText; // as the page writes it
    QDate date;       // where the text reads as a day
    QString comment;  // raw: escapes, entities and tags as the page has them
    QString followUp; // raw, as the comment
    QString nickname;
    QString credit; // as the page writes it
    QString variant;
    qint64 page = 0; // the rating page it came from
};

// "1" good, "0" neutral, "-1" bad; any other value has no grade.
Grade gradeOf(QStringView value);

// The word a list or a file shows for a grade: 好评, 中评, 差评; empty for none.
QString gradeWord(Grade grade);

// The variant as the lists and files show it: each "&nbsp;" a space.
QString shownVariant(const QString& variant);

// Anonymous buyers are shown with stars in their nicknames.
bool isAnonymous(QStringView nickname);

// The day a rating's date text names: "2026-11-10", "2026.11.10" or "2026年11月10日", each
// also followed by a time, or "11.10" in `year`. Invalid for any other text or an impossible day.
QDate dateOf(QStringView text, int year);
