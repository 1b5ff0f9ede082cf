// Ratings kept in memory hold each text they repeat once: a million ratings read back repeat
// their days, credits, variants, follow-ups, default comments and masked buyers.
#pragma once

#include "core/Rating.h"
#include "core/TextPool.h"

class SharedTexts {
public:
    // Makes the texts of `rating` share the characters of equal texts given before.
    void share(Rating& rating);

private:
    // Values that repeat over a whole item are all pooled; of the comments and buyers, mostly
    // each a new one, only the first ones seen.
    static constexpr qsizetype kMostRepeated = 1 << 16;
    static constexpr qsizetype kMostSeldomRepeated = 1 << 10;
    TextPool dates_{kMostRepeated};
    TextPool credits_{kMostRepeated};
    TextPool variants_{kMostRepeated};
    TextPool followUps_{kMostSeldomRepeated};
    TextPool comments_{kMostSeldomRepeated};
    TextPool nicknames_{kMostSeldomRepeated};
};
