#pragma once

#include <cstdint>

#include "report/raster/canvas_band.h"
#include "report/raster/color.h"

namespace loopfinder {

// Paints `color` at opacity coverage/255 over `length` pixels of picture row y from column x.
void paintSpan(CanvasBand& band, std::int64_t x, std::int64_t y, std::int64_t length, Color color,
               std::uint8_t coverage);

// The colour of picture pixel (x, y), which must lie inside the band.
Color pixelAt(const CanvasBand& band, std::int64_t x, std::int64_t y);

}  // namespace loopfinder
