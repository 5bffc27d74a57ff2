#include "report/raster/front_to_back_canvas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace loopfinder {

namespace {

// Calls visit(word, mask) for each 64-column word that row bits [begin, end) touch, with the
// mask of the columns of the range within that word.
template <typename Visit>
inline void forEachWord(std::int64_t begin, std::int64_t end, Visit&& visit) {
    while (begin < end) {
        const std::int64_t bit = begin & 63;
        const std::int64_t count = std::min<std::int64_t>(64 - bit, end - begin);
        const std::uint64_t mask =
            (count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1)) << bit;
        if (!visit(begin >> 6, mask)) {
            return;
        }
        begin += count;
    }
}

// Whether every pixel of row bits [begin, end) is already opaque.
bool allOpaque(const std::uint64_t* row_bits, std::int64_t begin, std::int64_t end) {
    return allBitsSet(row_bits, begin, end);
}

void markTileFinal(FrontToBackCanvas& canvas, std::size_t tile_row, std::size_t tile) {
    const std::size_t block = tile / kTileSize;
    const std::size_t block_row = tile_row / kTileSize;
    std::uint8_t& count = canvas.final_in_block[block_row * canvas.block_columns + block];
    if (++count == kTileSize * kTileSize) {
        canvas.final_blocks[block_row * canvas.block_words_per_row + block / 64] |= std::uint64_t{1}
                                                                                    << (block % 64);
    }
}

// Sets the opaque bits `mask` of one word of a row and counts the pixels that became opaque
// into their tiles.
void markOpaqueBits(FrontToBackCanvas& canvas, std::int64_t row, std::int64_t word,
                    std::uint64_t mask) {
    std::uint64_t& bits = canvas.opaque[static_cast<std::size_t>(row) * canvas.words_per_row +
                                        static_cast<std::size_t>(word)];
    std::uint64_t fresh = mask & ~bits;
    bits |= fresh;
    const std::size_t tile_row = static_cast<std::size_t>(row) / kTileSize;
    std::uint8_t* counts =
        canvas.opaque_in_tile.data() + tile_row * canvas.tile_columns + word * (64 / kTileSize);
    std::uint64_t* final_bits = canvas.final_tiles.data() + tile_row * canvas.tile_words_per_row;
    while (fresh != 0) {
        const int lane = std::countr_zero(fresh) / static_cast<int>(kTileSize);
        const std::uint64_t lane_mask = std::uint64_t{0xFF} << (lane * kTileSize);
        counts[lane] = static_cast<std::uint8_t>(counts[lane] + std::popcount(fresh & lane_mask));
        if (counts[lane] == kTileSize * kTileSize) {
            const std::size_t tile = static_cast<std::size_t>(word) * (64 / kTileSize) + lane;
            final_bits[tile >> 6] |= std::uint64_t{1} << (tile & 63);
            markTileFinal(canvas, tile_row, tile);
        }
        fresh &= ~lane_mask;
    }
}

void markOpaque(FrontToBackCanvas& canvas, std::int64_t row, std::int64_t begin, std::int64_t end) {
    forEachWord(begin, end, [&](std::int64_t word, std::uint64_t mask) {
        markOpaqueBits(canvas, row, word, mask);
        return true;
    });
}

// Calls visit(column) for each column of [begin, end) whose pixel still lets light through;
// opaque pixels are skipped a word at a time.
template <typename Visit>
inline void forEachOpenColumn(const std::uint64_t* row_bits, std::int64_t begin, std::int64_t end,
                              Visit&& visit) {
    forEachWord(begin, end, [&](std::int64_t word, std::uint64_t mask) {
        for (std::uint64_t open = mask & ~row_bits[word]; open != 0; open &= open - 1) {
            visit((word << 6) + std::countr_zero(open));
        }
        return true;
    });
}

// An open pixel of a shape as OpenPixels keeps it.
std::uint32_t openPixel(std::int64_t row, std::int64_t column, std::uint8_t coverage) {
    return static_cast<std::uint32_t>(row) << 20 | static_cast<std::uint32_t>(column) << 8 |
           coverage;
}

// Whether a pixel's rounded colour no longer depends on anything below it: whatever lies below
// adds between low and high times its transmittance to each channel, and neither end of that
// range rounds differently. Such a pixel counts as opaque; skipping what lies below leaves it
// as it would be. With the range of any colour, 0 to 255, the low end adds exactly nothing.
bool isSettled(const FrontToBackCanvas::Pixel& pixel, const FrontToBackCanvas::BelowRange& below) {
    const float shows = pixel.transmittance;
    const auto same = [shows](float value, float low, float high) {
        return std::floor(value + shows * low + 0.5f) == std::floor(value + shows * high + 0.5f);
    };
    return same(pixel.red, below.low[0], below.high[0]) &&
           same(pixel.green, below.low[1], below.high[1]) &&
           same(pixel.blue, below.low[2], below.high[2]);
}

std::uint8_t toByte(float value) {
    const float rounded = value + 0.5f;
    if (!(rounded >= 0.0f)) {
        return 0;
    }
    return rounded >= 255.0f ? 255 : static_cast<std::uint8_t>(rounded);
}

}  // namespace

FrontToBackCanvas makeFrontToBackCanvas(std::uint32_t width, std::uint32_t rows) {
    // Open pixels are kept as row, column and coverage in 12, 12 and 8 bits.
    if (width > kMaxCanvasSide || rows > kMaxCanvasSide) {
        throw std::length_error("a front-to-back canvas is at most 4096 pixels wide and high");
    }
    FrontToBackCanvas canvas;
    canvas.width = width;
    canvas.rows = rows;
    canvas.words_per_row = (width + 63) / 64;
    canvas.pixels.assign(std::size_t{width} * rows, FrontToBackCanvas::Pixel{});
    canvas.opaque.assign(std::size_t{canvas.words_per_row} * rows, 0);
    canvas.tile_columns = canvas.words_per_row * (64 / kTileSize);
    canvas.tile_rows = (rows + kTileSize - 1) / kTileSize;
    canvas.tile_words_per_row = (canvas.tile_columns + 63) / 64;
    canvas.opaque_in_tile.assign(std::size_t{canvas.tile_columns} * canvas.tile_rows, 0);
    canvas.final_tiles.assign(std::size_t{canvas.tile_words_per_row} * canvas.tile_rows, 0);
    // Pixels beyond the canvas never change: they are opaque from the start.
    for (std::uint32_t tile_row = 0; tile_row < canvas.tile_rows; ++tile_row) {
        for (std::uint32_t tile = 0; tile < canvas.tile_columns; ++tile) {
            const std::uint32_t inside_columns =
                std::min(kTileSize, width - std::min(width, tile * kTileSize));
            const std::uint32_t inside_rows =
                std::min(kTileSize, rows - std::min(rows, tile_row * kTileSize));
            const std::uint32_t outside = kTileSize * kTileSize - inside_columns * inside_rows;
            canvas.opaque_in_tile[std::size_t{tile_row} * canvas.tile_columns + tile] =
                static_cast<std::uint8_t>(outside);
        }
    }
    canvas.block_columns = (canvas.tile_columns + kTileSize - 1) / kTileSize;
    canvas.block_rows = (canvas.tile_rows + kTileSize - 1) / kTileSize;
    canvas.block_words_per_row = (canvas.block_columns + 63) / 64;
    canvas.final_in_block.assign(std::size_t{canvas.block_columns} * canvas.block_rows, 0);
    canvas.final_blocks.assign(std::size_t{canvas.block_words_per_row} * canvas.block_rows, 0);
    // Tiles beyond the canvas, in blocks that reach past it, are final from the start.
    for (std::uint32_t tile_row = 0; tile_row < canvas.block_rows * kTileSize; ++tile_row) {
        for (std::uint32_t tile = 0; tile < canvas.block_columns * kTileSize; ++tile) {
            const bool beyond = tile_row >= canvas.tile_rows || tile >= canvas.tile_columns;
            if (beyond ||
                canvas.opaque_in_tile[std::size_t{tile_row} * canvas.tile_columns + tile] ==
                    kTileSize * kTileSize) {
                if (!beyond) {
                    canvas.final_tiles[std::size_t{tile_row} * canvas.tile_words_per_row +
                                       tile / 64] |= std::uint64_t{1} << (tile % 64);
                }
                markTileFinal(canvas, tile_row, tile);
            }
        }
    }
    return canvas;
}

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

namespace {

// The opacity of each coverage level, level / 255, divided in double and rounded once to float
// (which for every level is also what 1 - (1 - level / 255) in double rounds to).
const std::array<float, 256>& opacityTable() {
    static const std::array<float, 256> kTable = [] {
        std::array<float, 256> table{};
        for (std::size_t level = 0; level < 256; ++level) {
            table[level] = static_cast<float>(static_cast<double>(level) / 255.0);
        }
        return table;
    }();
    return kTable;
}

// Paints one row of a shape under the canvas, unless every pixel it reaches is opaque. The
// pixels it leaves letting light through go to `still_open`, when given, as index × 256 +
// coverage.
void paintRowUnder(FrontToBackCanvas& canvas, const Coverage& coverage,
                   const CoverageRow& shape_row, std::int64_t dx, std::int64_t dy, Color color,
                   const std::array<float, 256>& opacity_of,
                   std::vector<std::uint32_t>* still_open) {
    const std::int64_t width = canvas.width;
    const std::int64_t row = shape_row.y + dy;
    if (row < 0 || row >= canvas.rows) {
        return;
    }
    const std::int64_t extent_begin = std::max<std::int64_t>(shape_row.left + dx, 0);
    const std::int64_t extent_end = std::min<std::int64_t>(shape_row.right + dx, width);
    if (extent_begin >= extent_end) {
        return;
    }
    std::uint64_t* row_bits =
        canvas.opaque.data() + static_cast<std::size_t>(row) * canvas.words_per_row;
    if (allOpaque(row_bits, extent_begin, extent_end)) {
        return;
    }
    const float red = color.red;
    const float green = color.green;
    const float blue = color.blue;
    FrontToBackCanvas::Pixel* row_pixels =
        canvas.pixels.data() + static_cast<std::size_t>(row * width);
    const CoverageSpan* spans = coverage.spans.data() + shape_row.first;
    for (std::uint32_t k = 0; k < shape_row.count; ++k) {
        const CoverageSpan& span = spans[k];
        const std::int64_t begin = std::max<std::int64_t>(span.x + dx, 0);
        const std::int64_t end = std::min<std::int64_t>(span.x + dx + span.length, width);
        if (span.coverage == 0 || begin >= end) {
            continue;
        }
        if (span.coverage == 255) {
            forEachOpenColumn(row_bits, begin, end, [&](std::int64_t column) {
                FrontToBackCanvas::Pixel& pixel = row_pixels[column];
                const float shows = pixel.transmittance;
                pixel.red += shows * red;
                pixel.green += shows * green;
                pixel.blue += shows * blue;
                pixel.transmittance = 0;
            });
            markOpaque(canvas, row, begin, end);
            continue;
        }
        const float opacity = opacity_of[span.coverage];
        forEachOpenColumn(row_bits, begin, end, [&](std::int64_t column) {
            FrontToBackCanvas::Pixel& pixel = row_pixels[column];
            const float weight = pixel.transmittance * opacity;
            pixel.red += weight * red;
            pixel.green += weight * green;
            pixel.blue += weight * blue;
            pixel.transmittance -= weight;
            if (pixel.transmittance < canvas.below.settles_below &&
                isSettled(pixel, canvas.below)) {
                markOpaqueBits(canvas, row, column >> 6, std::uint64_t{1} << (column & 63));
            } else if (still_open != nullptr) {
                still_open->push_back(openPixel(row, column, span.coverage));
            }
        });
    }
}

// The opaque bits of columns [first, first + 64) of a row, with columns beyond the canvas
// counted as opaque.
std::uint64_t opaqueRun(const FrontToBackCanvas& canvas, std::int64_t row, std::int64_t first) {
    const std::uint64_t* row_bits =
        canvas.opaque.data() + static_cast<std::size_t>(row) * canvas.words_per_row;
    const std::int64_t width = canvas.width;
    std::uint64_t run = 0;
    // Two words hold the run (one when it starts on a word); each is cut to the canvas.
    for (std::int64_t word = first >> 6; word <= (first + 63) >> 6; ++word) {
        std::uint64_t bits = ~std::uint64_t{0};
        if (word >= 0 && word * 64 < width) {
            bits = row_bits[word];
            const std::int64_t beyond = width - word * 64;
            if (beyond < 64) {
                bits |= ~std::uint64_t{0} << beyond;
            }
        }
        const std::int64_t shift = word * 64 - first;  // where the word's bit 0 lands in the run
        if (shift >= 0) {
            run |= shift < 64 ? bits << shift : 0;
        } else {
            run |= -shift < 64 ? bits >> -shift : 0;
        }
    }
    return run;
}

// As paintUnder, row by row of the grid: only the covered columns that are not opaque yet are
// visited. The pixels it leaves letting light through go to `still_open`.
void paintGridUnder(FrontToBackCanvas& canvas, const CoverageGrid& grid, std::int64_t dx,
                    std::int64_t dy, Color color, const std::array<float, 256>& opacity_of,
                    std::vector<std::uint32_t>& still_open) {
    const float red = color.red;
    const float green = color.green;
    const float blue = color.blue;
    const std::int64_t first = grid.left + dx;
    for (std::size_t index = 0; index < grid.covered.size(); ++index) {
        const std::int64_t row = grid.top + dy + static_cast<std::int64_t>(index);
        if (row < 0 || row >= canvas.rows || grid.covered[index] == 0) {
            continue;
        }
        FrontToBackCanvas::Pixel* row_pixels =
            canvas.pixels.data() + static_cast<std::size_t>(row) * canvas.width;
        const std::uint8_t* levels = grid.levels.data() + index * 64;
        std::uint64_t full = 0;
        for (std::uint64_t todo = grid.covered[index] & ~opaqueRun(canvas, row, first); todo != 0;
             todo &= todo - 1) {
            const int bit = std::countr_zero(todo);
            const std::int64_t column = first + bit;
            FrontToBackCanvas::Pixel& pixel = row_pixels[column];
            const std::uint8_t level = levels[bit];
            if (level == 255) {
                const float shows = pixel.transmittance;
                pixel.red += shows * red;
                pixel.green += shows * green;
                pixel.blue += shows * blue;
                pixel.transmittance = 0;
                full |= std::uint64_t{1} << bit;
                continue;
            }
            const float weight = pixel.transmittance * opacity_of[level];
            pixel.red += weight * red;
            pixel.green += weight * green;
            pixel.blue += weight * blue;
            pixel.transmittance -= weight;
            if (pixel.transmittance < canvas.below.settles_below &&
                isSettled(pixel, canvas.below)) {
                markOpaqueBits(canvas, row, column >> 6, std::uint64_t{1} << (column & 63));
            } else {
                still_open.push_back(openPixel(row, column, level));
            }
        }
        // The fully covered columns turn opaque, word by word of the row: bits [low, high) of
        // the run fall in the word.
        for (std::int64_t word = first >> 6; full != 0 && word <= (first + 63) >> 6; ++word) {
            const std::int64_t low = std::max<std::int64_t>(word * 64 - first, 0);
            const std::int64_t high = std::min<std::int64_t>(word * 64 + 64 - first, 64);
            const std::uint64_t range =
                (high - low == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (high - low)) - 1)
                << low;
            const std::uint64_t part = full & range;
            if (part != 0) {
                const std::int64_t shift = word * 64 - first;
                markOpaqueBits(canvas, row, word, shift >= 0 ? part >> shift : part << -shift);
            }
        }
    }
}

// Paints `layers` coats of `color` at each of `pixels` (kept as OpenPixels keeps them), one
// after the other, each at the pixel's coverage; drops the pixels that are or become opaque.
// A shape's pixels are distinct, so their order does not matter and one that turned opaque can
// be swapped out.
void paintOpenPixels(FrontToBackCanvas& canvas, Color color, std::uint32_t layers,
                     std::vector<std::uint32_t>& pixels) {
    const std::array<float, 256>& opacity_of = opacityTable();
    const float red = color.red;
    const float green = color.green;
    const float blue = color.blue;
    const std::uint32_t width = canvas.width;
    const FrontToBackCanvas::BelowRange below = canvas.below;
    for (std::size_t k = 0; k < pixels.size();) {
        const std::uint32_t entry = pixels[k];
        const std::uint32_t row = entry >> 20;
        const std::uint32_t column = entry >> 8 & 0xFFF;
        const std::uint64_t bit = std::uint64_t{1} << (column & 63);
        bool opaque =
            (canvas.opaque[std::size_t{row} * canvas.words_per_row + column / 64] & bit) != 0;
        if (!opaque) {
            // The coats go on a copy held in registers, written back once.
            FrontToBackCanvas::Pixel& stored = canvas.pixels[std::size_t{row} * width + column];
            FrontToBackCanvas::Pixel pixel = stored;
            const float opacity = opacity_of[entry & 0xFF];
            for (std::uint32_t layer = 0; layer < layers; ++layer) {
                const float weight = pixel.transmittance * opacity;
                pixel.red += weight * red;
                pixel.green += weight * green;
                pixel.blue += weight * blue;
                pixel.transmittance -= weight;
                if (pixel.transmittance < below.settles_below && isSettled(pixel, below)) {
                    opaque = true;
                    break;
                }
            }
            stored = pixel;
            if (opaque) {
                markOpaqueBits(canvas, row, column >> 6, bit);
            }
        }
        if (opaque) {
            pixels[k] = pixels.back();
            pixels.pop_back();
            continue;
        }
        ++k;
    }
}

}  // namespace

void paintUnder(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                std::int64_t dy, Color color) {
    const std::array<float, 256>& opacity_of = opacityTable();
    for (const CoverageRow& shape_row : coverage.rows) {
        paintRowUnder(canvas, coverage, shape_row, dx, dy, color, opacity_of, nullptr);
    }
}

void paintUnderAgain(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                     std::int64_t dy, Color color, OpenPixels& open) {
    const std::array<float, 256>& opacity_of = opacityTable();
    std::vector<std::uint32_t>& pixels = open.pixels;
    if (!open.known) {
        open.known = true;
        pixels.clear();
        if (!coverage.grid.covered.empty()) {
            paintGridUnder(canvas, coverage.grid, dx, dy, color, opacity_of, pixels);
            return;
        }
        for (const CoverageRow& shape_row : coverage.rows) {
            paintRowUnder(canvas, coverage, shape_row, dx, dy, color, opacity_of, &pixels);
        }
        return;
    }
    paintOpenPixels(canvas, color, 1, pixels);
}

void paintUnderRepeatedly(FrontToBackCanvas& canvas, Color color, std::uint32_t layers,
                          OpenPixels& open) {
    paintOpenPixels(canvas, color, layers, open.pixels);
}

void composeOnto(const FrontToBackCanvas& canvas, Color background, CanvasBand& band) {
    const float red = background.red;
    const float green = background.green;
    const float blue = background.blue;
    const std::size_t count = std::size_t{canvas.width} * std::min(canvas.rows, band.rows);
    std::uint8_t* out = band.rgb.data();
    for (std::size_t i = 0; i < count; ++i, out += 3) {
        const FrontToBackCanvas::Pixel& pixel = canvas.pixels[i];
        out[0] = toByte(pixel.red + pixel.transmittance * red);
        out[1] = toByte(pixel.green + pixel.transmittance * green);
        out[2] = toByte(pixel.blue + pixel.transmittance * blue);
    }
    band.dirty_begin = 0;
    band.dirty_end = std::min(canvas.rows, band.rows);
}

}  // namespace loopfinder
