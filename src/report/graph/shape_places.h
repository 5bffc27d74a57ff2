#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "common/open_address_table.h"
#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/open_pixels.h"

namespace loopfinder {

// A shape (a glyph or the node disc) at one place of the canvas.
struct ShapePlace {
    const Coverage* coverage = nullptr;
    std::int64_t dx = 0;
    std::int64_t dy = 0;

    friend bool operator==(const ShapePlace&, const ShapePlace&) = default;
};

// The open pixels of every shape at every place met, by shape and place. A crowded circle meets
// tens of thousands of them and looks one up for nearly every marker, so they sit in one flat
// table of slots, at most half of them taken, probed linearly; the open pixels themselves keep
// their address for as long as the table lives.
struct ShapePlaces {
    std::vector<ShapePlace> keys;       // a power of two of slots; a null coverage is free
    std::vector<std::uint32_t> values;  // by slot: the index of its open pixels
    std::deque<OpenPixels> open;
};

// A hash of the shape and its place, good in its high bits.
inline std::uint64_t shapePlaceHash(const ShapePlace& key) {
    return fibonacciHash(reinterpret_cast<std::uintptr_t>(key.coverage) ^
                         static_cast<std::uint64_t>(key.dx) << 32 ^
                         static_cast<std::uint64_t>(key.dy) << 16);
}

// The open pixels of `key`, added empty when it is new; none when it is new and the table
// already holds `most` entries.
OpenPixels* findShapePlace(ShapePlaces& places, const ShapePlace& key, std::size_t most);

}  // namespace loopfinder
