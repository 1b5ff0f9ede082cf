// The pause between two pages of a run over many pages, unless the user sets another.
#pragma once

namespace pauserange {

inline constexpr int DefaultMinSeconds = 3;
inline constexpr int DefaultMaxSeconds = 6;

} // namespace pauserange
