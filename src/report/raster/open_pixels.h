#pragma once

#include <cstdint>
#include <vector>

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
inline std::uint32_t openPixel(std::int64_t row, std::int64_t column, std::uint8_t coverage) {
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

// As paintUnder, for a shape that is always painted at the same place with the same `open`.
void paintUnderAgain(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                     std::int64_t dy, const Color& color, OpenPixels& open);

// Paints `layers` coats of `color` at each pixel of `open` (already known), each coat as
// paintUnderAgain would with the coverage kept for the pixel: the same as calling it `layers`
// times, provided nothing else is painted on these pixels in between. A crowd of markers at one
// place paints the rim of their disc hundreds of times over, with nothing in between where no
// caption reaches; its faintest pixels take that many coats to settle.
void paintUnderRepeatedly(FrontToBackCanvas& canvas, const Color& color, std::uint32_t layers,
                          OpenPixels& open);

// One more coat of `color` on the open pixels of a shape whose first painting made `open`.
inline void paintOpenPixels(FrontToBackCanvas& canvas, const Color& color, OpenPixels& open) {
    paintUnderRepeatedly(canvas, color, 1, open);
}

}  // namespace loopfinder
