/*
 * A many-page run is resumable after a stop or one of the page, access, login, token or
 * no-new-ratings failures; a single-page run never is.
 */
#include "core/RunEnd.h"

bool RunEnd::isResumable() const {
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
    default:
        return false;
    }
}
