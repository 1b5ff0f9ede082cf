#include "collect/Harvest.h"

#include "core/TextPool.h"

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANTOR_SSE2 1
#endif

namespace harvest {

namespace {

void prefetchAt(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#elif defined(VANTOR_SSE2)
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#endif
}

// Text without its double quotes; an escaped quote goes with its backslash when `escapes`.
// Calls `hit` with the position of every colon that follows a double quote, left to right.
template <typename Hit> void forEachQuoteColon(QStringView page, Hit&& hit) {
    const char16_t* text = page.utf16();
    const qsizetype size = page.size();
    qsizetype at = 1;
#ifdef VANTOR_SSE2
    // Eight characters at a time: a colon here and a quote one place before it.
    const __m128i colon = _mm_set1_epi16(u':');
    const __m128i quote = _mm_set1_epi16(u'"');
    for (; at + 8 <= size; at += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(here, colon), _mm_cmpeq_epi16(before, quote))));
        mask &= 0x5555u;
        while (mask != 0) {
            hit(at + (std::countr_zero(mask) >> 1));
            mask &= mask - 1;
        }
    }
#endif
    for (; at < size; ++at) {
        if (text[at] == u':' && text[at - 1] == u'"')
            hit(at);
    }
}

QString withoutQuotes(QStringView text, bool escapes) {
    if (!text.contains(u'"'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'"'); at >= 0; at = text.indexOf(u'"', from)) {
        const qsizetype end = escapes && at > from && text[at - 1] == u'\\' ? at - 1 : at;
        out.append(text.sliced(from, end - from));
        from = at + 1;
    }
    out.append(text.sliced(from));
    return out;
}

} // namespace

namespace {

enum class Cleaning { None, Quotes, EscapedQuotes };

// A piece's value as a view into the piece, with what still has to come out of it.
struct Cut {
    QStringView value;
    Cleaning cleaning = Cleaning::None;

    QString text() const {
        switch (cleaning) {
        case Cleaning::None:
            return value.toString();
        case Cleaning::Quotes:
            return withoutQuotes(value, false);
        case Cleaning::EscapedQuotes:
            return withoutQuotes(value, true);
        }
        return {};
    }
};

Cut cut(QStringView piece) {
    const char16_t* text = piece.utf16();
    if (piece.startsWith(u'"')) {
        bool escapes = false;
        for (qsizetype i = 1; i < piece.size(); ++i) {
            if (text[i] == u'\\' && i + 1 < piece.size()) {
                escapes = true;
                ++i;
                continue;
            }
            // Without a backslash the value holds no quote.
            if (text[i] == u'"')
                return {piece.sliced(1, i - 1), escapes ? Cleaning::EscapedQuotes : Cleaning::None};
        }
    }
    // The value runs up to the comma; commas and quotes never reach it. Such values are short,
    // so one plain loop looks for both.
    bool quotes = false;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (text[i] == u',')
            return {piece.first(i), quotes ? Cleaning::Quotes : Cleaning::None};
        quotes = quotes || text[i] == u'"';
    }
    return {};
}

// Piece i (from 1) of a key: from its i-th occurrence to the next one or the end of the page.
// Past the last occurrence the previous piece stays, as `last`. Its value is cut once and
// shared by every record that repeats it: the last piece runs to the end of the page. Other
// records that give the same value share it too, as far as the key's pool keeps it.
class KeyPieces {
public:
    KeyPieces(QStringView page, QStringView delimiter, const std::vector<qsizetype>& starts,
              qsizetype mostPooled = 0)
        : page_(page), delimiterSize_(delimiter.size()), starts_(starts), pool_(mostPooled) {}

    // The value of piece i as a view, valid until the next call.
    QStringView view(qint64 i) {
        const Cut& value = cutAt(i);
        if (value.cleaning == Cleaning::None)
            return value.value;
        cleaned_ = value.text();
        return cleaned_;
    }

    // Sets `text` to the value of piece i. `text` must stay where it is until the harvest
    // ends: later records may share it.
    void give(QString& text, qint64 i) {
        cutAt(i);
        if (source_ == nullptr)
            share(text);
        else
            text = *source_;
    }

    // The place in the key's pool of the value given last; -1 for a value the pool does not
    // keep.
    qsizetype pooled() const { return pooled_; }

    // Asks for piece i's start early: on a page larger than the cache it is gone by now.
    void prefetch(qint64 i) const {
        if (i <= qint64(starts_.size()))
            prefetchAt(page_.utf16() + starts_[size_t(i - 1)]);
    }

private:
    const Cut& cutAt(qint64 i) {
        // 0 stands for a key the page lacks, the last piece for every record past it.
        const qint64 piece = std::min(i, qint64(starts_.size()));
        if (piece != cutPiece_) {
            if (piece > 0) {
                const qsizetype begin = starts_[size_t(piece - 1)];
                const qsizetype end = piece < qint64(starts_.size())
                                          ? starts_[size_t(piece)] - delimiterSize_
                                          : page_.size();
                last_ = page_.sliced(begin, end - begin);
            }
            cut_ = cut(last_);
            cutPiece_ = piece;
            previous_ = source_;
            source_ = nullptr;
        }
        return cut_;
    }

    // Gives `text` the value just cut, shared where an earlier record gave the same.
    void share(QString& text) {
        const bool raw = cut_.cleaning == Cleaning::None;
        // An empty value takes no string: null where the key has none, as cut.
        if (raw && cut_.value.isEmpty()) {
            text = cut_.value.toString();
            source_ = &text;
            pooled_ = -1;
            return;
        }
        // The record before often gives the same value (a variant).
        if (raw && previous_ != nullptr && QStringView(*previous_) == cut_.value) {
            source_ = previous_;
            text = *source_;
            return;
        }
        QString cleaned = raw ? QString() : cut_.text();
        pooled_ = pool_.find(raw ? cut_.value : QStringView(cleaned));
        if (pooled_ >= 0) {
            source_ = &pool_.at(pooled_);
            text = *source_;
            return;
        }
        text = raw ? cut_.value.toString() : std::move(cleaned);
        pooled_ = pool_.add(text);
        source_ = &text;
    }

    QStringView page_;
    qsizetype delimiterSize_;
    const std::vector<qsizetype>& starts_;
    QStringView last_;
    qint64 cutPiece_ = -1;
    Cut cut_;
    QString cleaned_;
    TextPool pool_;
    // Where the value of the piece cut last is held, and that of the piece before; none while
    // it is not yet given.
    const QString* source_ = nullptr;
    const QString* previous_ = nullptr;
    qsizetype pooled_ = -1;
};

} // namespace

Delimiters findDelimiters(QStringView page) {
    Delimiters found;
    const QStringView nullKey = u"\"comments\"";
    const qsizetype size = page.size();
    const char16_t* chars = page.utf16();
    auto endsWith = [&](qsizetype end, QStringView text) {
        return end >= text.size() &&
               std::equal(text.utf16(), text.utf16() + text.size(), chars + end - text.size());
    };
    // Every delimiter ends in a quote and a colon, so one pass over those finds them all.
    forEachQuoteColon(page, [&](qsizetype colon) {
        if (colon < 2)
            return;
        const qsizetype after = colon + 1;
        switch (page[colon - 2].unicode()) {
        case u'k':
            if (endsWith(after, NickDelimiter))
                found.nick.push_back(after);
            break;
        case u't':
            if (endsWith(after, CommentDelimiter))
                found.comment.push_back(after);
            else if (endsWith(after, RatingDelimiter))
                found.rating.push_back(after);
            break;
        case u'm':
            if (endsWith(after, CreditDelimiter))
                found.credit.push_back(after);
            break;
        case u'e':
            if (endsWith(after, DateDelimiter))
                found.date.push_back(after);
            break;
        case u'u':
            if (endsWith(after, VariantDelimiter))
                found.variant.push_back(after);
            break;
        case u's':
            if (endsWith(colon, nullKey)) {
                found.jsonListKey = true;
                if (page.sliced(after, std::min<qsizetype>(4, size - after)) == u"null")
                    found.nullMarker = true;
            }
            break;
        case u'l':
            if (!found.jsonListKey && endsWith(colon, u"\"rateDetail\""))
                found.jsonListKey = true;
            break;
        default:
            break;
        }
    });
    return found;
}

QList<Rating> harvestPage(QStringView page, const Delimiters& found, qint64 records,
                          const QDate& today) {
    QList<Rating> out;
    if (records <= 0)
        return out;
    // Values that repeat over a whole page (credits, variants, days) are all pooled; of the
    // buyers and comments, mostly each a new one, only the first ones seen: masked buyers and
    // default comments are among them.
    constexpr qsizetype kMostRepeated = 1 << 16;
    constexpr qsizetype kMostSeldomRepeated = 1 << 10;
    KeyPieces nicks(page, NickDelimiter, found.nick, kMostSeldomRepeated);
    KeyPieces comments(page, CommentDelimiter, found.comment, kMostSeldomRepeated);
    KeyPieces credits(page, CreditDelimiter, found.credit, kMostRepeated);
    KeyPieces ratings(page, RatingDelimiter, found.rating);
    KeyPieces dates(page, DateDelimiter, found.date, kMostRepeated);
    KeyPieces variants(page, VariantDelimiter, found.variant, kMostRepeated);

    // Reserved first: a list that grows to its size takes room for more ratings than it holds.
    out.reserve(records);
    out.resize(records);
    constexpr qint64 kAhead = 4;
    // The day of each pooled date text, read once: records of one day write the same text.
    std::vector<QDate> days;
    for (qint64 i = 1; i <= records; ++i) {
        nicks.prefetch(i + kAhead);
        comments.prefetch(i + kAhead);
        credits.prefetch(i + kAhead);
        ratings.prefetch(i + kAhead);
        dates.prefetch(i + kAhead);
        variants.prefetch(i + kAhead);
        Rating& r = out[i - 1];
        nicks.give(r.nickname, i);
        r.grade = gradeOf(ratings.view(i));
        comments.give(r.comment, i);
        credits.give(r.credit, i);
        variants.give(r.variant, i);
        dates.give(r.dateText, i);
        const qsizetype day = dates.pooled();
        if (day < 0) {
            r.date = dateOf(r.dateText, today);
        } else {
            if (day == qsizetype(days.size()))
                days.push_back(dateOf(r.dateText, today));
            r.date = days[size_t(day)];
        }
    }
    return out;
}

} // namespace harvest
