// Reading an item from a library file that must stay as it is: nothing is made, upgraded or
// moved aside, whatever the file holds.
#pragma once

#include "library/Faults.h"
#include "library/Stored.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace library {

struct Lookup {
    bool held = false;              // the library holds the item
    std::optional<Problem> problem; // why the file could not be read; none: it was read
};

// Reads the item through a read-only connection of its own, waiting `lockWait` for another
// program's lock: `read` is given its reading where the library holds it. A file of an older
// version is read as it is.
Lookup lookUp(const QString& path, Market market, const QString& itemId,
              const std::function<void(StoredReading&)>& read,
              std::chrono::milliseconds lockWait = std::chrono::seconds(5));

} // namespace library
