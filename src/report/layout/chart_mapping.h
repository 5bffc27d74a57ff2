#pragma once

#include "report/raster/pixel_point.h"

namespace loopfinder {

// A place in the chart's logical plane: both axes run from 0 to 800, y grows upward.
struct LogicalPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// Maps the logical plane onto the chart's plotting area, rows and columns 10 to 789 of the
// 800 × 800 graph area, y flipped so that it grows upward on the picture.
PixelPoint chartPixel(LogicalPoint point);

}  // namespace loopfinder
