// The collector's page and pause options.
#pragma once

#include "collect/PauseRange.h"

#include <QString>

#include <optional>

struct PageRange {
    qint64 first = 1;
    qint64 last = 0; // 0: up to the item's last page
};

// "A-B" or "A-" with pages A and B >= A, each a whole number from 1 to 99999 as the window's
// page box takes it.
std::optional<PageRange> parsePageRange(const QString& text);

// Why --page `text` is refused, naming the page; empty for a page the window's page box takes.
QString pageRefusal(const QString& text);
// Why --pages `text` is refused, naming the page at fault; empty when parsePageRange() takes it.
QString pageRangeRefusal(const QString& text);

struct PauseRange {
    int minSeconds = pauserange::DefaultMinSeconds;
    int maxSeconds = pauserange::DefaultMaxSeconds;
};

// "MIN-MAX" in whole seconds with MIN <= MAX, or "0" for no pause.
std::optional<PauseRange> parsePauseRange(const QString& text);
