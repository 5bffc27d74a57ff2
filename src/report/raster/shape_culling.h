#pragma once

#include <array>
#include <cstdint>

#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/pixel_point.h"

namespace loopfinder {

// Whether a shape can still change any pixel of a front-to-back canvas, judged from the
// canvas's final tiles before the shape is rasterised: true means every tile the shape can
// reach is final, so the shape is hidden and need not be rasterised at all. A shape that
// touches an open tile may still turn out hidden pixel by pixel.

// For the stroke whose quadrilateral has these corners (convex, in whole pixels): one test per
// band of tile rows, on the columns the quadrilateral reaches within the band.
bool quadHidden(const FrontToBackCanvas& canvas, const std::array<PixelPoint, 4>& corners);

// The same, pixel by pixel: whether every pixel the quadrilateral reaches is opaque, row by
// row. Dearer than the tiles, and still far cheaper than rasterising the stroke: late in a
// crowded graph most strokes cross tiles that are final but for a few pixels elsewhere.
bool quadPixelsHidden(const FrontToBackCanvas& canvas, const std::array<PixelPoint, 4>& corners);

// For any shape that lies within the circle of `radius` pixels about (centre_x, centre_y): one
// test per band of tile rows, on the columns the circle reaches within the band.
bool circleHidden(const FrontToBackCanvas& canvas, double centre_x, double centre_y, double radius);

// For a shape rasterised already, shifted by (dx, dy): one test per band of tile rows, on the
// columns its rows reach within the band.
bool coverageHidden(const FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                    std::int64_t dy);

}  // namespace loopfinder
