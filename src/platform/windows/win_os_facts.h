#pragma once

// Facts about the system the program reads but never changes.

#include <cstdint>
#include <optional>

namespace ovra::win {

// The system's real major version (10 on Windows 10 and 11), whatever the program's manifest
// declares; 0 when it cannot be read.
int majorVersion();

// The user's text size from the accessibility settings (1 when none is set).
double textScale();

// The accent colour as 0xAARRGGBB; none when the system keeps none.
std::optional<std::uint32_t> accentColor();

// The resident memory (working set) of this process in bytes; 0 when it cannot be read.
std::uint64_t residentMemoryBytes();

} // namespace ovra::win
