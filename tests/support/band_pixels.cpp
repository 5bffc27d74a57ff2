#include "support/band_pixels.h"

#include <algorithm>

#include "report/raster/coverage_spans.h"

namespace loopfinder {

void paintSpan(CanvasBand& band, std::int64_t x, std::int64_t y, std::int64_t length, Color color,
               std::uint8_t coverage) {
    // Cut to the band's columns first, so that any length fits a span; paintSpans drops the
    // rows outside the band and coverage 0.
    const std::int64_t begin = std::max<std::int64_t>(x, 0);
    const std::int64_t end = std::min<std::int64_t>(x + length, band.width);
    if (begin >= end) {
        return;
    }
    thread_local CoverageSpans span(1);
    span[0] = CoverageSpan{0, 0, static_cast<std::int32_t>(end - begin), coverage};
    paintSpans(band, span, begin, y, color);
}

Color pixelAt(const CanvasBand& band, std::int64_t x, std::int64_t y) {
    const std::uint8_t* in =
        band.rgb.data() +
        (static_cast<std::size_t>(y - band.first_row) * band.width + static_cast<std::size_t>(x)) *
            3;
    return Color{in[0], in[1], in[2]};
}

}  // namespace loopfinder
