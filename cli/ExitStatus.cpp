/*
 * Maps the way a run ended to the process exit code. Finished and item-end kinds give 0, kinds
 * refused from their input give 2, and no ratings gives 3. A stopped run gives 128 plus its
 * signal, for example 130 for signal 2, and every failure kind falls through to 4.
 */
#include "cli/ExitStatus.h"

int exitStatus(RunEnd::Kind kind, int signal) {
    using Kind = RunEnd::Kind;
    switch (kind) {
    case Kind::Finished:
    case Kind::ItemEnd:
    case Kind::PastItemEnd:
        return Finished;
    case Kind::EmptyLink:
    case Kind::BadAddress:
    case Kind::NoItemId:
    case Kind::ShortLink:
    case Kind::PageRefused:
    case Kind::NoSession:
        return Refused;
    case Kind::NoRatings:
        return NoRatings;
    case Kind::Stopped:
        return SignalBase + signal;
    case Kind::ItemPageFailed:
    case Kind::RatingPageFailed:
    case Kind::NotUnderstood:
    case Kind::AccessRefused:
    case Kind::LoginNeeded:
    case Kind::NoNewRatings:
    case Kind::TokenFailed:
        break;
    }
    return Failed;
}
