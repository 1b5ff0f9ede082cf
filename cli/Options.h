// The collector's page and pause options.
#pragma once

#include <QString>

#include <optional>

struct PageRange {
    qint64 first = 1;
    qint64 last = 0; // 0: up to the item's last page
};

// "A-B" or "A-" with whole numbers A >= 1 and B >= A.
std::optional<PageRange> parsePageRange(const QString& text);

struct PauseRange {
    int minSeconds = 3;
    int maxSeconds = 6;
};

// "MIN-MAX" in whole seconds with MIN <= MAX, or "0" for no pause.
std::optional<PauseRange> parsePauseRange(const QString& text);
