#pragma once

#include "report/layout/node_layout.h"
#include "report/raster/pixel_point.h"

namespace loopfinder {

// Maps the logical plane onto the chart's plotting area, rows and columns 10 to 789 of the
// 800 × 800 graph area, y flipped so that it grows upward on the picture.
PixelPoint chartPixel(LogicalPoint point);

}  // namespace loopfinder
