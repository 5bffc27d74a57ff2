#pragma once

#include <cstdint>

#include "report/layout/node_layout.h"

namespace loopfinder {

// A pixel of the picture: x to the right, y downward, from the top-left corner.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Maps the logical plane onto the chart's plotting area, rows and columns 10 to 789 of the
// 800 × 800 graph area, y flipped so that it grows upward on the picture.
PixelPoint chartPixel(LogicalPoint point);

}  // namespace loopfinder
