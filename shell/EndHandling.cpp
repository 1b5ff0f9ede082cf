/*
 * Maps each kind of run end to its box's icon and to whether the collection is reset. Only
 * NoRatings always resets; NotUnderstood and AccessRefused reset only when the run was a single
 * page.
 */
#include "shell/EndHandling.h"

EndHandling endHandling(const RunEnd& end) {
    using Kind = RunEnd::Kind;
    using Icon = MessageBox::Icon;
    switch (end.kind) {
    case Kind::Finished:
    case Kind::ItemEnd:
    case Kind::PastItemEnd:
    case Kind::Stopped:
    case Kind::EmptyLink:
    case Kind::BadAddress:
    case Kind::NoItemId:
    case Kind::ShortLink:
    case Kind::NoSession:
        return {Icon::Information, false};
    case Kind::NoRatings:
        return {Icon::Information, true};
    case Kind::PageRefused:
    case Kind::ItemPageFailed:
    case Kind::RatingPageFailed:
    case Kind::LoginNeeded:
    case Kind::NoNewRatings:
    case Kind::TokenFailed:
        return {Icon::Warning, false};
    case Kind::NotUnderstood:
    case Kind::AccessRefused:
        return {Icon::Warning, end.singlePage};
    }
    // A value outside the listed kinds gets the defaults: Information, no reset.
    return {};
}
