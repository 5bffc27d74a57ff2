#pragma once

#include <cstdint>
#include <vector>

#include "report/color.h"

namespace loopfinder {

// A horizontal slice of the picture, full width, held as packed RGB rows. Coordinates given
// to the painting functions are those of the whole picture; whatever falls outside the band
// is dropped, which is how pixels outside the picture are dropped too.
struct CanvasBand {
    std::uint32_t width = 0;
    std::int64_t first_row = 0;
    std::uint32_t rows = 0;
    std::vector<std::uint8_t> rgb;  // rows × width × 3 bytes
};

CanvasBand makeCanvasBand(std::uint32_t width, std::int64_t first_row, std::uint32_t rows,
                          Color fill);

// Repaints every pixel of the band with the colour and moves the band to start at first_row.
void resetCanvasBand(CanvasBand& band, std::int64_t first_row, Color fill);

// Paints `color` at opacity coverage/255 over `length` pixels of picture row y from column x.
void paintSpan(CanvasBand& band, std::int64_t x, std::int64_t y, std::int64_t length, Color color,
               std::uint8_t coverage);

Color pixelAt(const CanvasBand& band, std::int64_t x, std::int64_t y);

// `over` at opacity coverage/255 over `under`, rounded to nearest.
constexpr std::uint8_t blendChannel(std::uint8_t under, std::uint8_t over, std::uint8_t coverage) {
    const unsigned mixed = unsigned{under} * (255u - coverage) + unsigned{over} * coverage + 128u;
    return static_cast<std::uint8_t>((mixed + (mixed >> 8)) >> 8);
}

}  // namespace loopfinder
