#include "library/Faults.h"

namespace library {

namespace {

// SQLite's primary result codes, as Qt SQL reports them.
constexpr int kBusy = 5, kLocked = 6, kCorrupt = 11, kNotADatabase = 26;

} // namespace

Fault faultOf(const QSqlError& error) {
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case kBusy:
    case kLocked:
        return Fault::Locked;
    case kCorrupt:
    case kNotADatabase:
        return Fault::Broken;
    default:
        return Fault::Unwritable;
    }
}

} // namespace library
