#pragma once

// Painting a shape under the front-to-back canvas by its spans, and the pixel-level steps that
// painting by the pixels a shape left open (open_pixels.h) shares with it.

#include <array>
#include <cstdint>
#include <vector>

#include "common/invariant.h"
#include "report/raster/color.h"
#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"

namespace loopfinder {

// Whether a pixel's rounded colour no longer depends on anything below it: whatever lies below
// adds between low and high times its transmittance to each channel, and neither end of that
// range rounds differently. Such a pixel counts as opaque; skipping what lies below leaves it
// as it would be. With the range of any colour, 0 to 255, the low end adds exactly nothing.
inline bool isSettled(const FrontToBackCanvas::Pixel& pixel,
                      const FrontToBackCanvas::BelowRange& below) {
    const float shows = pixel.transmittance;
    // Both ends are sums of terms that are never negative, so converting towards zero is the
    // floor, without the several instructions floor takes where the processor has no rounding
    // instruction; the check runs once per coat on a pixel's last, faint coats.
    LOOPFINDER_ASSERT(shows >= 0 && pixel.red >= 0 && pixel.green >= 0 && pixel.blue >= 0);
    const auto same = [shows](float value, float low, float high) {
        return static_cast<std::int32_t>(value + shows * low + 0.5f) ==
               static_cast<std::int32_t>(value + shows * high + 0.5f);
    };
    return same(pixel.red, below.low[0], below.high[0]) &&
           same(pixel.green, below.low[1], below.high[1]) &&
           same(pixel.blue, below.low[2], below.high[2]);
}

// A coat of a colour (its channels `red`, `green` and `blue`) at `opacity` under the pixel;
// whether the pixel is settled after it, by what may still come below.
inline bool coatSettles(FrontToBackCanvas::Pixel& pixel, float opacity, float red, float green,
                        float blue, const FrontToBackCanvas::BelowRange& below) {
    LOOPFINDER_ASSERT(0 <= opacity && opacity <= 1);
    const float weight = pixel.transmittance * opacity;
    pixel.red += weight * red;
    pixel.green += weight * green;
    pixel.blue += weight * blue;
    pixel.transmittance -= weight;
    return pixel.transmittance < below.settles_below && isSettled(pixel, below);
}

// A coat that covers the pixel fully: what showed through takes the colour, and nothing below
// shows any more.
inline void coatFully(FrontToBackCanvas::Pixel& pixel, float red, float green, float blue) {
    const float shows = pixel.transmittance;
    pixel.red += shows * red;
    pixel.green += shows * green;
    pixel.blue += shows * blue;
    pixel.transmittance = 0;
}

// The opacity of each coverage level, level / 255, divided in double and rounded once to float
// (which for every level is also what 1 - (1 - level / 255) in double rounds to). Worked out by
// the compiler, which rounds each operation as the processor does.
inline constexpr std::array<float, 256> kOpacity = [] {
    std::array<float, 256> table{};
    for (std::size_t level = 0; level < 256; ++level) {
        table[level] = static_cast<float>(static_cast<double>(level) / 255.0);
    }
    return table;
}();
inline const std::array<float, 256>& opacityTable() {
    return kOpacity;
}

// Paints one row of a shape under the canvas, unless every pixel it reaches is opaque. The
// pixels it leaves letting light through go to `still_open`, when given, as openPixel keeps
// them.
void paintRowUnder(FrontToBackCanvas& canvas, const Coverage& coverage,
                   const CoverageRow& shape_row, std::int64_t dx, std::int64_t dy, Color color,
                   const std::array<float, 256>& opacity_of,
                   std::vector<std::uint32_t>* still_open);

// Paints the spans, shifted by (dx, dy), under what the canvas already holds.
void paintUnder(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                std::int64_t dy, Color color);

}  // namespace loopfinder
