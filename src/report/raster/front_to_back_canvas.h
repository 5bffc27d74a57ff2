#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/bits.h"
#include "common/invariant.h"
#include "common/page_allocator.h"
#include "report/raster/canvas_band.h"
#include "report/raster/color.h"
#include "report/raster/coverage_spans.h"

namespace loopfinder {

// A canvas painted in reverse drawing order: each shape goes under everything painted so far.
// Per pixel it keeps the colour gathered from the shapes above and how much of whatever lies
// below still shows through. A fully covered pixel lets nothing through, so the shapes drawn
// before it there cost nothing at all: in a picture where loop after loop is drawn over the
// same nodes, most of the earlier painting is never seen.
//
// The result equals painting every shape in drawing order, each at its coverage over what is
// below, computed exactly and rounded once per pixel at the end. A pixel also counts as opaque
// once what lies below can no longer change its rounded colour.
struct FrontToBackCanvas {
    // What the shapes still to come can add to a pixel: between `low` and `high` of each
    // channel times what shows through, since they and the background under them are opaque
    // colours within those bounds. The narrower, the sooner a pixel counts as opaque.
    struct BelowRange {
        float low[3] = {0, 0, 0};
        float high[3] = {255, 255, 255};
        float settles_below = 1.0f / 255.0f;  // no pixel that lets more through is settled
    };
    struct Pixel {
        float red = 0;
        float green = 0;
        float blue = 0;
        float transmittance = 1;
    };
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
    std::uint32_t words_per_row = 0;
    PagedVector<Pixel> pixels;
    std::vector<std::uint64_t> opaque;  // one bit per pixel: nothing below shows any more
    // The same at a coarser grain, kept current with the pixel bits: a tile of kTileSize ×
    // kTileSize pixels is final once all its pixels are opaque (pixels beyond the canvas
    // count as opaque). A shape none of whose tiles is open can be skipped without
    // rasterising it.
    std::uint32_t tile_columns = 0;
    std::uint32_t tile_rows = 0;
    std::uint32_t tile_words_per_row = 0;
    std::vector<std::uint8_t> opaque_in_tile;  // how many of each tile's pixels are opaque
    std::vector<std::uint64_t> final_tiles;    // one bit per tile
    // And coarser again: a block of kTileSize × kTileSize tiles is final once all its tiles are
    // (tiles beyond the canvas count as final), so that a long stroke over a settled middle
    // costs one test per block row.
    std::uint32_t block_columns = 0;
    std::uint32_t block_rows = 0;
    std::uint32_t block_words_per_row = 0;
    std::vector<std::uint8_t> final_in_block;  // how many of each block's tiles are final
    std::vector<std::uint64_t> final_blocks;   // one bit per block
    BelowRange below;                          // any colour at all until told otherwise
};

// The widest and tallest canvas.
inline constexpr std::uint32_t kMaxCanvasSide = 4096;

// A 64-pixel word of a row covers exactly eight tiles.
inline constexpr std::uint32_t kTileSize = 8;
static_assert(64 % kTileSize == 0, "a word of a row covers whole tiles");
static_assert(kTileSize * kTileSize <= 255, "a tile's opaque pixels are counted in a byte");

// Whether every tile that columns [left, right) of tile row `tile_row` hold is final.
inline bool tilesFinal(const FrontToBackCanvas& canvas, std::uint32_t tile_row, std::int64_t left,
                       std::int64_t right) {
    LOOPFINDER_ASSERT(tile_row < canvas.tile_rows);
    LOOPFINDER_ASSERT(0 <= left && left <= right && right <= std::int64_t{canvas.tile_columns});
    return allBitsSet(canvas.final_tiles.data() + std::size_t{tile_row} * canvas.tile_words_per_row,
                      static_cast<std::size_t>(left), static_cast<std::size_t>(right));
}

// Whether every block of tile columns [left, right) of block row `block_row` is final.
inline bool blocksFinal(const FrontToBackCanvas& canvas, std::uint32_t block_row, std::int64_t left,
                        std::int64_t right) {
    LOOPFINDER_ASSERT(block_row < canvas.block_rows);
    LOOPFINDER_ASSERT(0 <= left && left <= right && right <= std::int64_t{canvas.block_columns});
    return allBitsSet(
        canvas.final_blocks.data() + std::size_t{block_row} * canvas.block_words_per_row,
        static_cast<std::size_t>(left), static_cast<std::size_t>(right));
}

// Whether pixels [begin, end) of row `row` are all opaque; the columns lie on the canvas.
inline bool pixelsOpaque(const FrontToBackCanvas& canvas, std::int64_t row, std::int64_t begin,
                         std::int64_t end) {
    LOOPFINDER_ASSERT(0 <= row && row < std::int64_t{canvas.rows});
    LOOPFINDER_ASSERT(0 <= begin && begin <= end && end <= std::int64_t{canvas.width});
    return allBitsSet(canvas.opaque.data() + static_cast<std::size_t>(row) * canvas.words_per_row,
                      static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
}

// Whether the pixel at `row`, `column` of the canvas is opaque.
inline bool pixelOpaque(const FrontToBackCanvas& canvas, std::size_t row, std::size_t column) {
    LOOPFINDER_ASSERT(row < canvas.rows && column < canvas.width);
    return testBit(canvas.opaque.data() + row * canvas.words_per_row, column);
}

FrontToBackCanvas makeFrontToBackCanvas(std::uint32_t width, std::uint32_t rows);

// From now on only colours between `low` and `high`, each channel on its own, come below: the
// shapes still to be painted and the background that composeOnto puts under everything.
void narrowWhatComesBelow(FrontToBackCanvas& canvas, Color low, Color high);

// Sets the opaque bits `mask` of one word of a row and counts the pixels that became opaque
// into their tiles, and the tiles that became final into their blocks. The mask holds columns of
// the canvas only.
void markOpaqueBits(FrontToBackCanvas& canvas, std::int64_t row, std::int64_t word,
                    std::uint64_t mask);

// The same for the one pixel at `row`, `column` of the canvas.
inline void markOpaquePixel(FrontToBackCanvas& canvas, std::int64_t row, std::size_t column) {
    LOOPFINDER_ASSERT(column < canvas.width);
    markOpaqueBits(canvas, row, static_cast<std::int64_t>(wordIndex(column)), bitMask(column));
}

// Puts `background` under everything and writes the rounded result into the top rows of band.
void composeOnto(const FrontToBackCanvas& canvas, Color background, CanvasBand& band);

}  // namespace loopfinder
