#pragma once

#include <cstdint>
#include <vector>

#include "common/invariant.h"
#include "report/raster/color.h"
#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"

namespace loopfinder {

// The pixels of one shape at one place that may still show: once a pixel is opaque it stays
// so, so a shape painted again and again at the same place (a node marker redrawn by every
// marker at its pixel and by every loop through it) soon costs only its few rim pixels that
// still let light through. Fully covered pixels turn opaque at the first painting; the rest are
// kept as row, column and coverage in one word (see openPixel).
struct OpenPixels {
    bool known = false;
    std::vector<std::uint32_t> pixels;
};

// An open pixel as OpenPixels keeps it: row, column and coverage in 12, 12 and 8 bits, which
// a canvas of at most kMaxCanvasSide pixels a side fits.
static_assert(kMaxCanvasSide <= 1 << 12, "an open pixel's row and column fit 12 bits");
inline std::uint32_t openPixel(std::int64_t row, std::int64_t column, std::uint8_t coverage) {
    LOOPFINDER_ASSERT(0 <= row && row < kMaxCanvasSide && 0 <= column && column < kMaxCanvasSide);
    return static_cast<std::uint32_t>(row) << 20 | static_cast<std::uint32_t>(column) << 8 |
           coverage;
}
inline std::uint32_t openPixelRow(std::uint32_t entry) {
    return entry >> 20;
}
inline std::uint32_t openPixelColumn(std::uint32_t entry) {
    return entry >> 8 & 0xFFF;
}
inline std::uint8_t openPixelCoverage(std::uint32_t entry) {
    return static_cast<std::uint8_t>(entry & 0xFF);
}

// The first painting of a shape at a place, as paintUnder paints it, which makes `open` the
// shape's pixels there that still let light through.
void paintUnderKeepingOpen(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                           std::int64_t dy, const Color& color, OpenPixels& open);

// Paints `layers` coats of `color` at each pixel of `open` (made by paintUnderKeepingOpen),
// each at the coverage kept for the pixel, and drops the pixels that are or become opaque: the
// same as painting the shape at its place `layers` times, provided nothing else is painted on
// these pixels in between. A crowd of markers at one place paints the rim of their disc
// hundreds of times over, with nothing in between where no caption reaches; its faintest
// pixels take that many coats to settle.
void repaintOpenPixels(FrontToBackCanvas& canvas, const Color& color, std::uint32_t layers,
                       OpenPixels& open);

}  // namespace loopfinder
