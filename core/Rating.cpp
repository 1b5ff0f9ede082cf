/*
 * Turns a rating's raw fields into typed values: grade and flag codes, the variant as shown, texts
 * stripped of code units the files and library cannot keep, and a day read from the date forms the
 * pages use. The day must fall between the marketplaces' start and the run's day. The parsing
 * helpers move a shared index passed by reference.
 */
#include "core/Rating.h"

#include <algorithm>

namespace {

// Reads a run of 1 to `most` digits at `at`; -1 when there is none.
int digitsAt(QStringView text, qsizetype& at, int most) {
    int value = 0;
    int count = 0;
    while (at < text.size() && count < most && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
        ++count;
    }
    // At most four digits are read, so the value cannot overflow.
    return count == 0 ? -1 : value;
}

// Moves past `expected` only on a match; a failed skip leaves `at` where it was.
bool skip(QStringView text, qsizetype& at, char16_t expected) {
    if (at >= text.size() || text[at] != expected)
        return false;
    ++at;
    return true;
}

// What may follow a day: nothing, or a time after a blank.
bool endsTheDay(QStringView text, qsizetype at) {
    return at == text.size() || text[at] == u' ' || text[at] == u'T';
}

} // namespace

Grade gradeOf(QStringView value) {
    if (value == u"1")
        return Grade::Good;
    if (value == u"0")
        return Grade::Neutral;
    if (value == u"-1")
        return Grade::Bad;
    return Grade::None;
}

QString gradeWord(Grade grade) {
    switch (grade) {
    case Grade::Good:
        return QStringLiteral("好评");
    case Grade::Neutral:
        return QStringLiteral("中评");
    case Grade::Bad:
        return QStringLiteral("差评");
    case Grade::None:
        break;
    }
    return {};
}

QString shownVariant(const QString& variant) {
    if (!variant.contains(u"&nbsp;"))
        return variant;
    QString shown = variant;
    return shown.replace(QLatin1StringView("&nbsp;"), QLatin1StringView(" "));
}

namespace {

void clean(QString& text) {
    // Lone surrogates, U+FFFE, U+FFFF and U+FEFF mark a text for cleaning; a text with none of
    // them returns unchanged.
    const auto needsCleaning = [](QChar c) {
        return c.isSurrogate() || c.unicode() >= 0xFFFE || c.unicode() == 0xFEFF;
    };
    if (std::none_of(text.cbegin(), text.cend(), needsCleaning))
        return;
    // Only leading U+FEFFs are removed; one later in the text stays.
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A well-formed surrogate pair is stepped over whole, so only unpaired halves are
        // replaced.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.unicode() >= 0xFFFE)
            text[i] = QChar::ReplacementCharacter;
    }
}

} // namespace

void cleanTexts(Rating& rating) {
    for (QString* text : {&rating.id, &rating.dateText, &rating.comment, &rating.followUp,
                          &rating.nickname, &rating.credit, &rating.variant})
        clean(*text);
}

std::optional<bool> flagOf(QStringView value) {
    if (value == u"true" || value == u"1")
        return true;
    if (value == u"false" || value == u"0")
        return false;
    return std::nullopt;
}

bool isMaskedNickname(QStringView nickname) {
    return std::find(nickname.begin(), nickname.end(), u'*') != nickname.end();
}

bool isAnonymous(const Rating& rating) {
    // The rating's own flag wins; the masked nickname decides only when the page gave no flag.
    return rating.anonymous.value_or(isMaskedNickname(rating.nickname));
}

namespace {

// The day the first marketplace opened: a rating dated before it is a wrong date.
const QDate kFirstDay(2003, 1, 1);

QDate within(const QDate& day, const QDate& today) {
    // An invalid day, one before kFirstDay or one after today all give the invalid date.
    return day.isValid() && day >= kFirstDay && day <= today ? day : QDate();
}

} // namespace

QDate dateOf(QStringView text, const QDate& today) {
    text = text.trimmed();
    qsizetype at = 0;
    const int first = digitsAt(text, at, 4);
    if (first < 0)
        return {};
    // Exactly four leading digits mean a year comes first; fewer mean the month-and-day form
    // below.
    if (at == 4) {
        // A year first: 2026-11-10, 2026.11.10, 2026年11月10日.
        const char16_t separator = at < text.size() ? text[at].unicode() : u'\0';
        const bool chinese = separator == u'年';
        if (!chinese && separator != u'-' && separator != u'.')
            return {};
        ++at;
        const int month = digitsAt(text, at, 2);
        // The month must end with 月 after 年, or with the same separator as after the year, so a
        // text mixing '-' and '.' is rejected.
        if (month < 0 || !skip(text, at, chinese ? u'月' : separator))
            return {};
        const int day = digitsAt(text, at, 2);
        // After the day there must be 日 in the Chinese form, then the end, a blank or a T, so a
        // trailing time is allowed.
        if (day < 0 || (chinese && !skip(text, at, u'日')) || !endsTheDay(text, at))
            return {};
        return within(QDate(first, month, day), today);
    }
    // A month and a day, the latest not after today: 12.30 read on 2027-01-03 is 2026-12-30,
    // 02.29 the last leap day.
    if (at > 2 || !skip(text, at, u'.'))
        return {};
    const int day = digitsAt(text, at, 2);
    // The day must end the text. Year 2000 is a leap year, so 02.29 passes here, and the loop then
    // looks for a year that has it.
    if (day < 0 || at != text.size() || !QDate::isValid(2000, first, day))
        return {};
    // Nine years always hold a 29 February, even around a century year without one. Read on
    // 2027-01-03, 02.29 skips 2027, 2026 and 2025 and gives 2024-02-29.
    for (int year = today.year(); year >= today.year() - 8; --year) {
        const QDate candidate(year, first, day);
        if (candidate.isValid() && candidate <= today)
            return within(candidate, today);
    }
    return {};
}

QDate marketDay(const QDateTime& instant) {
    // Takes the date eight hours after the UTC instant, so 20:00 UTC already falls on the next
    // market day.
    return instant.toUTC().addSecs(8 * 3600).date();
}
