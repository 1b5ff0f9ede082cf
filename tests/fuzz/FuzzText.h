// Turns fuzzer bytes into page text the way the fetcher would hand it over.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

inline QString fuzzText(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
