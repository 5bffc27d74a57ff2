#pragma once

#include <array>
#include <cstdint>

#include "report/raster/coverage_spans.h"
#include "report/raster/pixel_point.h"

namespace loopfinder {

// Appends the coverage of a straight stroke `width` pixels wide from pixel a to pixel b: the
// quadrilateral whose corners lie width/2 to either side of a and b along the segment's normal,
// each corner rounded to whole pixels (halves away from zero), with flat ends. Corners sit on
// pixel boundaries, so an axis-parallel stroke has crisp sides. Equal ends draw nothing.
bool strokeSpans(FT_Library library, PixelPoint a, PixelPoint b, std::uint32_t width,
                 const PixelBox& clip, CoverageSpans& out);

// The corners of that quadrilateral, in whole pixels, in outline order.
std::array<PixelPoint, 4> strokeCorners(PixelPoint a, PixelPoint b, std::uint32_t width);

// Appends the coverage of a filled disc of `radius` pixels about the centre of pixel (0, 0).
bool discSpans(FT_Library library, double radius, CoverageSpans& out);

}  // namespace loopfinder
