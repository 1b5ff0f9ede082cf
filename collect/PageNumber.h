// The page box's rule: which texts name a rating page a run may read.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pagenumber {

// The highest page a run reads.
inline constexpr qint64 LastPage = 99999;

// A page a run may read: a whole number from 1 to LastPage in the digits 0 to 9, blanks around
// it allowed. None for anything else: a sign, a decimal point, an exponent, an empty text.
std::optional<qint64> wholePage(QStringView text);

} // namespace pagenumber
