#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "common/open_address_table.h"
#include "common/page_allocator.h"
#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/open_pixels.h"

namespace loopfinder {

// A shape at one place of the canvas: a glyph or the node disc, shifted by (dx, dy); or a loop's
// stroke, keyed by a shape of its own and the places of its ends.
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
    PagedVector<ShapePlace> keys;       // a power of two of slots; a null coverage is free
    PagedVector<std::uint32_t> values;  // by slot: the index of its open pixels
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

// What the backward walk remembers of the shapes it painted: the open pixels of each shape at
// each place (nodes share pixels and loops redraw markers and strokes, so the same shape lands
// on the same place over and over), and the places met last, by the high bits of their hash,
// which spare most look-ups in the table: the markers at one pixel come one after the other and
// their captions differ mostly in the last digit. Once the table holds `most_places` places, or
// the shapes in it were given `most_pixels` open pixels when first painted (which bounds what
// they hold), only the places already painted are remembered.
struct ShapeMemory {
    struct Recent {
        ShapePlace key{nullptr, 0, 0};
        OpenPixels* open = nullptr;
    };
    ShapePlaces places;
    std::vector<Recent> recent;
    std::size_t most_places = 0;
    std::size_t most_pixels = 0;
    std::size_t pixels_gathered = 0;
};

// 4,096 recent places (128 KiB): enough for the glyphs of a few pixel places, each with all ten
// digits in each of its seven or so positions, with few enough collisions that the table is
// asked only for shapes new at their place.
inline constexpr int kRecentPlaceBits = 12;

ShapeMemory makeShapeMemory(std::size_t most_places, std::size_t most_pixels);

// rememberedOpenPixels for a key that is not the recent place `recent`, which it then becomes.
OpenPixels* lookUpOpenPixels(ShapeMemory& memory, const ShapePlace& key,
                             ShapeMemory::Recent& recent);

// The open pixels of `key`, new ones not yet known; none when they are new and the memory has
// reached its bounds.
inline OpenPixels* rememberedOpenPixels(ShapeMemory& memory, const ShapePlace& key) {
    ShapeMemory::Recent& recent = memory.recent[shapePlaceHash(key) >> (64 - kRecentPlaceBits)];
    if (recent.open != nullptr && recent.key == key) {
        return recent.open;
    }
    return lookUpOpenPixels(memory, key, recent);
}

// A shape's first painting at a place gave it `open`.
inline void countGathered(ShapeMemory& memory, const OpenPixels& open) {
    memory.pixels_gathered += open.pixels.size();
}

}  // namespace loopfinder
