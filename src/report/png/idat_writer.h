#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/png/png_output.h"

namespace loopfinder {

// One IDAT chunk per this many compressed bytes, handed to the file in one write.
inline constexpr std::size_t kIdatBytes = 1 << 20;

// Writes the compressed bytes in `idat` out in IDAT chunks of kIdatBytes, and with `everything`
// the rest in a last, shorter chunk; what is written leaves `idat`. Stops at the first failure.
void flushIdat(PngOutput& output, std::vector<std::uint8_t>& idat, bool everything);

}  // namespace loopfinder
