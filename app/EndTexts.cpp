/*
 * Maps each kind of run end to a message, empty where none is shown, and a status line, empty
 * where it stays as it is. A finished or stopped run gives only a status, and a refused link only
 * a message. Page failures over pages name end.page in the status.
 */
#include "app/EndTexts.h"

#include "collect/Messages.h"

EndTexts endTexts(const RunEnd& end) {
    using Kind = RunEnd::Kind;
    // A single-page run gets fixed status texts; a run over pages is told which page failed.
    const bool single = end.singlePage;
    switch (end.kind) {
    case Kind::Finished:
    case Kind::ItemEnd:
        return {{}, texts::StatusCollected};
    case Kind::PastItemEnd:
        return {texts::NoMoreRatings, texts::StatusNoMoreRatings};
    case Kind::Stopped:
        return {{}, texts::StatusStopped};
    case Kind::EmptyLink:
        return {texts::EmptyLink, {}};
    case Kind::BadAddress:
        return {texts::BadAddress, {}};
    case Kind::NoItemId:
        return {texts::NoItemId, {}};
    case Kind::ShortLink:
        return {texts::ShortLink, {}};
    case Kind::PageRefused:
        // Raised where the page asked for is no whole page number.
        return {texts::NotANumber, {}};
    case Kind::NoRatings:
        return {texts::NoRatings, texts::StatusCollected};
    case Kind::ItemPageFailed:
        return {texts::ItemPageFailed, texts::StatusItemPageFailed};
    case Kind::RatingPageFailed:
        return {texts::RatingPageFailed,
                single ? texts::StatusRatingPageFailed : texts::statusPageFailed(end.page)};
    case Kind::NotUnderstood:
        return {texts::PageNotUnderstood,
                single ? texts::StatusPageNotUnderstood : texts::statusPageFailed(end.page)};
    case Kind::AccessRefused:
        return {texts::AccessRefused,
                single ? texts::StatusAccessRefused : texts::statusPageRefused(end.page)};
    case Kind::LoginNeeded:
        return {texts::LoginExpired, texts::StatusLoginNeeded};
    case Kind::NoNewRatings:
        // The same text serves as message and status.
        return {texts::statusNoNewRatings(end.page), texts::statusNoNewRatings(end.page)};
    case Kind::NoSession:
        return {texts::NoSession, {}};
    case Kind::TokenFailed:
        return {texts::TokenFailed, texts::StatusLoginNeeded};
    }
    // Reached only for a value outside the enumerators: no message, status unchanged.
    return {};
}
