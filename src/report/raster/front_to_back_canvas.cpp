/*
 * Keeps the state of a canvas that is painted from the topmost shape down, and blends it with the
 * background at the end. News of opaque pixels travels upwards: a pixel's bit raises its tile's
 * count, a full tile raises its block's count, and a full block gets its own bit. The counts only
 * ever grow, so each pixel and each tile must be counted exactly once. Setup counts everything
 * outside the picture in advance, which lets edge tiles and blocks fill up like the others.
 */
#include "report/raster/front_to_back_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace loopfinder {

namespace {

// Call this once per tile, when it turns final: the count cannot tell a repeat, and a second call
// would make the block final while a tile is still open. Tile 19 of tile row 9 counts into block 2
// of block row 1.
void markTileFinal(FrontToBackCanvas& canvas, std::size_t tile_row, std::size_t tile) {
    const std::size_t block = tile / kTileSize;
    const std::size_t block_row = tile_row / kTileSize;
    std::uint8_t& count = canvas.final_in_block[block_row * canvas.block_columns + block];
    if (++count == kTileSize * kTileSize) {
        setBit(canvas.final_blocks.data() + block_row * canvas.block_words_per_row, block);
    }
}

// Rounds to nearest with halves going up, and clamps to 0 to 255.
std::uint8_t toByte(float value) {
    const float rounded = value + 0.5f;
    // Written as a negation so that NaN also ends here; converting it to an integer would be
    // undefined.
    if (!(rounded >= 0.0f)) {
        return 0;
    }
    return rounded >= 255.0f ? 255 : static_cast<std::uint8_t>(rounded);
}

}  // namespace

void markOpaqueBits(FrontToBackCanvas& canvas, std::int64_t row, std::int64_t word,
                    std::uint64_t mask) {
    LOOPFINDER_ASSERT(0 <= row && row < std::int64_t{canvas.rows});
    LOOPFINDER_ASSERT(0 <= word && word < std::int64_t{canvas.words_per_row});
    // Columns beyond the canvas were counted into their tiles as opaque from the start.
    LOOPFINDER_ASSERT((mask & ~bitsBefore(static_cast<unsigned>(
                                  std::min<std::int64_t>(canvas.width - word * 64, 64)))) == 0);
    std::uint64_t& bits = canvas.opaque[static_cast<std::size_t>(row) * canvas.words_per_row +
                                        static_cast<std::size_t>(word)];
    // Pixels that were opaque already are dropped, so overlapping masks and repeated calls do not
    // count them again.
    std::uint64_t fresh = mask & ~bits;
    bits |= fresh;
    const std::size_t tile_row = static_cast<std::size_t>(row) / kTileSize;
    // Points at the count of the word's first tile; the seven after it belong to the same word.
    std::uint8_t* counts =
        canvas.opaque_in_tile.data() + tile_row * canvas.tile_columns + word * (64 / kTileSize);
    std::uint64_t* final_bits = canvas.final_tiles.data() + tile_row * canvas.tile_words_per_row;
    // The bits of a word's tiles' rows, lane by lane: tile `lane` of the word holds bits
    // [lane * kTileSize, (lane + 1) * kTileSize).
    constexpr std::uint64_t kLaneBits = bitsBefore(kTileSize);
    while (fresh != 0) {
        // Goes straight to the next tile with a fresh bit: bits 9, 10 and 40 take two rounds, for
        // lanes 1 and 5.
        const int lane = lowestBit(fresh) / static_cast<int>(kTileSize);
        const std::uint64_t lane_mask = kLaneBits << (lane * kTileSize);
        counts[lane] = static_cast<std::uint8_t>(counts[lane] + countBits(fresh & lane_mask));
        // Reached once per tile, since every round adds at least one pixel not counted before.
        // That is what markTileFinal relies on.
        if (counts[lane] == kTileSize * kTileSize) {
            const std::size_t tile = static_cast<std::size_t>(word) * (64 / kTileSize) + lane;
            setBit(final_bits, tile);
            markTileFinal(canvas, tile_row, tile);
        }
        fresh &= ~lane_mask;
    }
}

// Throws before allocating when a side is too long. All pixels start black with full
// transmittance, so composing an unpainted canvas gives the plain background.
FrontToBackCanvas makeFrontToBackCanvas(std::uint32_t width, std::uint32_t rows) {
    // Open pixels are kept as row, column and coverage in 12, 12 and 8 bits.
    if (width > kMaxCanvasSide || rows > kMaxCanvasSide) {
        throw std::length_error("a front-to-back canvas is at most 4096 pixels wide and high");
    }
    FrontToBackCanvas canvas;
    canvas.width = width;
    canvas.rows = rows;
    canvas.words_per_row = static_cast<std::uint32_t>(bitWords(width));
    canvas.pixels.assign(std::size_t{width} * rows, FrontToBackCanvas::Pixel{});
    canvas.opaque.assign(std::size_t{canvas.words_per_row} * rows, 0);
    // Derived from whole words, not from the width, so that every word has eight counts and
    // markOpaqueBits needs no check at the right edge. A width of 100 gives 2 words and 16 tile
    // columns, of which the last three lie wholly outside.
    canvas.tile_columns = canvas.words_per_row * (64 / kTileSize);
    canvas.tile_rows = (rows + kTileSize - 1) / kTileSize;
    canvas.tile_words_per_row = static_cast<std::uint32_t>(bitWords(canvas.tile_columns));
    canvas.opaque_in_tile.assign(std::size_t{canvas.tile_columns} * canvas.tile_rows, 0);
    canvas.final_tiles.assign(std::size_t{canvas.tile_words_per_row} * canvas.tile_rows, 0);
    // Pixels beyond the canvas never change: they are opaque from the start.
    for (std::uint32_t tile_row = 0; tile_row < canvas.tile_rows; ++tile_row) {
        for (std::uint32_t tile = 0; tile < canvas.tile_columns; ++tile) {
            // The inner minimum keeps the unsigned subtraction from wrapping for tiles that start
            // past the edge. At width 100, tile 12 starts at 96 and has 4 columns inside, while
            // tile 13 has none.
            const std::uint32_t inside_columns =
                std::min(kTileSize, width - std::min(width, tile * kTileSize));
            const std::uint32_t inside_rows =
                std::min(kTileSize, rows - std::min(rows, tile_row * kTileSize));
            // With 4 columns and all 8 rows inside, a tile starts at 32 and is full after its 32
            // real pixels.
            const std::uint32_t outside = kTileSize * kTileSize - inside_columns * inside_rows;
            canvas.opaque_in_tile[std::size_t{tile_row} * canvas.tile_columns + tile] =
                static_cast<std::uint8_t>(outside);
        }
    }
    canvas.block_columns = (canvas.tile_columns + kTileSize - 1) / kTileSize;
    canvas.block_rows = (canvas.tile_rows + kTileSize - 1) / kTileSize;
    canvas.block_words_per_row = static_cast<std::uint32_t>(bitWords(canvas.block_columns));
    canvas.final_in_block.assign(std::size_t{canvas.block_columns} * canvas.block_rows, 0);
    canvas.final_blocks.assign(std::size_t{canvas.block_words_per_row} * canvas.block_rows, 0);
    // Tiles beyond the canvas, in blocks that reach past it, are final from the start.
    for (std::uint32_t tile_row = 0; tile_row < canvas.block_rows * kTileSize; ++tile_row) {
        for (std::uint32_t tile = 0; tile < canvas.block_columns * kTileSize; ++tile) {
            const bool beyond = tile_row >= canvas.tile_rows || tile >= canvas.tile_columns;
            // `beyond` has to be tested first, as such tiles have no entry in opaque_in_tile.
            // Tiles that have an entry but no pixel inside start at 64 and get their bit here,
            // because no pixel will ever be marked in them.
            if (beyond ||
                canvas.opaque_in_tile[std::size_t{tile_row} * canvas.tile_columns + tile] ==
                    kTileSize * kTileSize) {
                if (!beyond) {
                    setBit(canvas.final_tiles.data() +
                               std::size_t{tile_row} * canvas.tile_words_per_row,
                           tile);
                }
                markTileFinal(canvas, tile_row, tile);
            }
        }
    }
    return canvas;
}

// Pixels that have already settled are not looked at again, so a later call must not widen the
// range: they were judged by the narrower one.
void narrowWhatComesBelow(FrontToBackCanvas& canvas, Color low, Color high) {
    FrontToBackCanvas::BelowRange& below = canvas.below;
    const std::uint8_t lows[3] = {low.red, low.green, low.blue};
    const std::uint8_t highs[3] = {high.red, high.green, high.blue};
    float widest = 0;
    for (int channel = 0; channel < 3; ++channel) {
        below.low[channel] = lows[channel];
        below.high[channel] = highs[channel];
        widest = std::max(widest, below.high[channel] - below.low[channel]);
    }
    // A pixel that lets through 1 / width or more of the widest channel spans a whole level.
    below.settles_below = widest > 0 ? 1.0f / widest : 2.0f;
}

void composeOnto(const FrontToBackCanvas& canvas, Color background, CanvasBand& band) {
    // The canvas's pixels map onto the band's one for one, row by row.
    LOOPFINDER_ASSERT(band.width == canvas.width);
    const float red = background.red;
    const float green = background.green;
    const float blue = background.blue;
    // The shorter of the two heights decides; band rows below that are left untouched.
    const std::size_t count = std::size_t{canvas.width} * std::min(canvas.rows, band.rows);
    std::uint8_t* out = band.rgb.data();
    for (std::size_t i = 0; i < count; ++i, out += 3) {
        const FrontToBackCanvas::Pixel& pixel = canvas.pixels[i];
        // The gathered colour is already weighted by coverage, so only the background is scaled. A
        // red of 50 with transmittance 0.75 over a background red of 38 gives 78.5, stored as 79.
        out[0] = toByte(pixel.red + pixel.transmittance * red);
        out[1] = toByte(pixel.green + pixel.transmittance * green);
        out[2] = toByte(pixel.blue + pixel.transmittance * blue);
    }
    // Replaces the band's earlier dirty range with exactly the rows written here, the end being
    // exclusive.
    band.dirty_begin = 0;
    band.dirty_end = std::min(canvas.rows, band.rows);
}

}  // namespace loopfinder
