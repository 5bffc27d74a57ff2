/*
 * Allocates, refills, paints and reads a band's pixel buffer. Painting and reading subtract
 * first_row from the picture row to find the bytes, so resetting a band lets the same buffer serve
 * another slice of the picture. Whole fills and opaque spans share one fill routine; only partial
 * coverage reads the old pixels.
 */
#include "report/canvas_band.h"

#include <algorithm>
#include <cstring>

namespace loopfinder {

namespace {

// Fills `count` pixels with one colour: one pixel by hand, then doubling copies.
void fillPixels(std::uint8_t* out, std::size_t count, Color color) {
    // An empty band's data() may be null, so nothing may be written here.
    if (count == 0) {
        return;
    }
    out[0] = color.red;
    out[1] = color.green;
    out[2] = color.blue;
    std::size_t done = 3;
    const std::size_t total = count * 3;
    while (done < total) {
        // Capping the step at `done` keeps source and destination from overlapping, as memcpy
        // requires; 5 pixels fill as 3, 6, 12, then 15 bytes.
        const std::size_t step = std::min(done, total - done);
        std::memcpy(out + done, out, step);
        done += step;
    }
}

}  // namespace

CanvasBand makeCanvasBand(std::uint32_t width, std::int64_t first_row, std::uint32_t rows,
                          Color fill) {
    CanvasBand band{width, first_row, rows, {}};
    // Widened first so the product isn't computed in 32 bits.
    band.rgb.resize(std::size_t{width} * rows * 3);
    fillPixels(band.rgb.data(), std::size_t{width} * rows, fill);
    return band;
}

void resetCanvasBand(CanvasBand& band, std::int64_t first_row, Color fill) {
    band.first_row = first_row;
    fillPixels(band.rgb.data(), std::size_t{band.width} * band.rows, fill);
}

void paintSpan(CanvasBand& band, std::int64_t x, std::int64_t y, std::int64_t length, Color color,
               std::uint8_t coverage) {
    const std::int64_t row = y - band.first_row;
    if (coverage == 0 || row < 0 || row >= band.rows) {
        return;
    }
    const std::int64_t begin = std::max<std::int64_t>(x, 0);
    // With x = -3 and length 5, columns 0 and 1 remain.
    const std::int64_t end = std::min<std::int64_t>(x + length, band.width);
    if (begin >= end) {
        return;
    }
    std::uint8_t* out =
        band.rgb.data() +
        (static_cast<std::size_t>(row) * band.width + static_cast<std::size_t>(begin)) * 3;
    const auto count = static_cast<std::size_t>(end - begin);
    if (coverage == 255) {
        fillPixels(out, count, color);
        return;
    }
    for (std::size_t i = 0; i < count; ++i, out += 3) {
        out[0] = blendChannel(out[0], color.red, coverage);
        out[1] = blendChannel(out[1], color.green, coverage);
        out[2] = blendChannel(out[2], color.blue, coverage);
    }
}

// Unchecked, unlike paintSpan: x and y must lie inside the band.
Color pixelAt(const CanvasBand& band, std::int64_t x, std::int64_t y) {
    const std::uint8_t* in =
        band.rgb.data() +
        (static_cast<std::size_t>(y - band.first_row) * band.width + static_cast<std::size_t>(x)) *
            3;
    return Color{in[0], in[1], in[2]};
}

}  // namespace loopfinder
