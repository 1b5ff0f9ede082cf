// The page box check: whether a text reads as a number.
#pragma once

#include <QStringView>

namespace pagenumber {

// Blanks, an optional sign, digits with an optional decimal point, an optional exponent,
// blanks. At least one digit before the exponent; an empty text is not a number.
bool isNumeric(QStringView text);

} // namespace pagenumber
