// A library file of one item with a million ratings, for the benchmarks that read a large
// library. Saved through the library once, in pages of 1,000, and kept in the temporary folder
// for later runs.
#pragma once

#include "core/Item.h"

#include <QString>

inline constexpr qint64 kMillion = 1'000'000;

// The item the file holds.
const Item& millionItem();
// Its link, as the collector is given it.
QString millionItemLink();
// The file's path; empty where it could not be made.
QString millionLibrary();
