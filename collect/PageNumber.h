// The page box's rules: whether a text reads as a number, and the whole page a run starts from.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pagenumber {

// Blanks, an optional sign, digits with an optional decimal point, an optional exponent,
// blanks. At least one digit before the exponent; an empty text is not a number.
bool isNumeric(QStringView text);

// A whole page number of at least 1, blanks around it ignored: where a run over many pages
// starts.
std::optional<qint64> wholePage(const QString& text);

} // namespace pagenumber
