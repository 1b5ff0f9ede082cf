/*
 * Maps the way a run ended to what the window shows. isResumable says whether a many-page run can
 * go on from its page. endTexts picks a message, a status text, an icon and a final flag for each
 * kind. For page failures a single-page run gets fixed status texts, while a many-page run's
 * status names the page it ended at.
 */
#include "collect/RunEnd.h"

#include "collect/Messages.h"

bool RunEnd::isResumable() const {
    // Checked before the kind: a single-page run is not resumable whatever way it ended.
    if (singlePage)
        return false;
    switch (kind) {
    case Kind::Stopped:
    case Kind::ItemPageFailed:
    case Kind::RatingPageFailed:
    case Kind::NotUnderstood:
    case Kind::AccessRefused:
    case Kind::LoginNeeded:
    case Kind::NoNewRatings:
    case Kind::TokenFailed:
        return true;
    // Finished, ItemEnd, PastItemEnd, NoRatings, NoSession, PageRefused and the link kinds land
    // here.
    default:
        return false;
    }
}

EndTexts endTexts(const RunEnd& end) {
    using Kind = RunEnd::Kind;
    using Icon = EndTexts::Icon;
    const bool single = end.singlePage;
    // The link checks, PageRefused and NoSession give only a message with an empty status text;
    // Finished, ItemEnd and Stopped give only a status text. The flag is true for NoRatings, and
    // for NotUnderstood and AccessRefused only on a single-page run.
    switch (end.kind) {
    case Kind::Finished:
    case Kind::ItemEnd:
        return {{}, texts::StatusCollected, Icon::Information, false};
    case Kind::PastItemEnd:
        return {texts::NoMoreRatings, texts::StatusNoMoreRatings, Icon::Information, false};
    case Kind::Stopped:
        return {{}, texts::StatusStopped, Icon::Information, false};
    case Kind::EmptyLink:
        return {texts::EmptyLink, {}, Icon::Information, false};
    case Kind::BadAddress:
        return {texts::BadAddress, {}, Icon::Information, false};
    case Kind::NoItemId:
        return {texts::NoItemId, {}, Icon::Information, false};
    case Kind::ShortLink:
        return {texts::ShortLink, {}, Icon::Information, false};
    case Kind::PageRefused:
        return {texts::NotANumber, {}, Icon::Warning, false};
    case Kind::NoRatings:
        return {texts::NoRatings, texts::StatusCollected, Icon::Information, true};
    case Kind::ItemPageFailed:
        return {texts::ItemPageFailed, texts::StatusItemPageFailed, Icon::Warning, false};
    case Kind::RatingPageFailed:
        return {texts::RatingPageFailed,
                single ? texts::StatusRatingPageFailed : texts::statusPageFailed(end.page),
                Icon::Warning, false};
    case Kind::NotUnderstood:
        return {texts::PageNotUnderstood,
                single ? texts::StatusPageNotUnderstood : texts::statusPageFailed(end.page),
                Icon::Warning, single};
    case Kind::AccessRefused:
        return {texts::AccessRefused,
                single ? texts::StatusAccessRefused : texts::statusPageRefused(end.page),
                Icon::Warning, single};
    case Kind::LoginNeeded:
        return {texts::LoginExpired, texts::StatusLoginNeeded, Icon::Warning, false};
    case Kind::NoNewRatings:
        // The same page-naming text serves as both message and status.
        return {texts::statusNoNewRatings(end.page), texts::statusNoNewRatings(end.page),
                Icon::Warning, false};
    case Kind::NoSession:
        return {texts::NoSession, {}, Icon::Information, false};
    case Kind::TokenFailed:
        return {texts::TokenFailed, texts::StatusLoginNeeded, Icon::Warning, false};
    }
    // Reached only for a value outside the enumerators; each of the eighteen kinds returns above.
    return {};
}
