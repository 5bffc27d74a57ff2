#pragma once

#include <cstdint>
#include <vector>

#include "common/page_allocator.h"
#include "report/raster/color.h"
#include "report/raster/coverage_spans.h"

namespace loopfinder {

// A horizontal slice of the picture, full width, held as packed RGB rows. Coordinates given
// to the painting functions are those of the whole picture; whatever falls outside the band
// is dropped, which is how pixels outside the picture are dropped too.
struct CanvasBand {
    std::uint32_t width = 0;
    std::int64_t first_row = 0;
    std::uint32_t rows = 0;
    PagedVector<std::uint8_t> rgb;  // rows × width × 3 bytes
    Color fill;                     // what a reset paints
    // Band rows [dirty_begin, dirty_end) may differ from the fill colour: a reset repaints only
    // those.
    std::uint32_t dirty_begin = 0;
    std::uint32_t dirty_end = 0;
};

CanvasBand makeCanvasBand(std::uint32_t width, std::int64_t first_row, std::uint32_t rows,
                          Color fill);

// Repaints the band with the colour it was made with and moves it to start at first_row.
void resetCanvasBand(CanvasBand& band, std::int64_t first_row);

// Paints the spans shifted by (dx, dy) in `color`, each at its own coverage.
void paintSpans(CanvasBand& band, const CoverageSpans& spans, std::int64_t dx, std::int64_t dy,
                Color color);

// `over` at opacity coverage/255 over `under`, rounded to nearest.
constexpr std::uint8_t blendChannel(std::uint8_t under, std::uint8_t over, std::uint8_t coverage) {
    const unsigned mixed = unsigned{under} * (255u - coverage) + unsigned{over} * coverage + 128u;
    return static_cast<std::uint8_t>((mixed + (mixed >> 8)) >> 8);
}

}  // namespace loopfinder
