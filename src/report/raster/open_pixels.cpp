#include "report/raster/open_pixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/bits.h"
#include "common/invariant.h"
#include "report/raster/canvas_pixels.h"

namespace loopfinder {

namespace {

// The opaque bits of word `word` of a row, with columns beyond the canvas counted as opaque.
std::uint64_t opaqueWord(const FrontToBackCanvas& canvas, const std::uint64_t* row_bits,
                         std::int64_t word) {
    const std::int64_t width = canvas.width;
    if (word < 0 || word * 64 >= width) {
        return ~std::uint64_t{0};
    }
    const std::int64_t beyond = width - word * 64;
    return row_bits[word] | (beyond < 64 ? ~std::uint64_t{0} << beyond : 0);
}

// The opaque bits of columns [first, first + 64) of a row, with columns beyond the canvas
// counted as opaque: the two words the run overlaps, shifted into place.
std::uint64_t opaqueRun(const FrontToBackCanvas& canvas, std::int64_t row, std::int64_t first) {
    const std::uint64_t* row_bits =
        canvas.opaque.data() + static_cast<std::size_t>(row) * canvas.words_per_row;
    const std::int64_t word = first >> 6;  // rounded down, also left of the canvas
    const auto offset = static_cast<unsigned>(first & 63);
    const std::uint64_t low = opaqueWord(canvas, row_bits, word);
    if (offset == 0) {
        return low;
    }
    return low >> offset | opaqueWord(canvas, row_bits, word + 1) << (64 - offset);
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
        LOOPFINDER_ASSERT(grid.levels.size() == grid.covered.size() * 64);
        const std::uint8_t* levels = grid.levels.data() + index * 64;
        std::uint64_t full = 0;
        for (std::uint64_t todo = grid.covered[index] & ~opaqueRun(canvas, row, first);
             todo != 0;) {
            const int bit = popLowestBit(todo);
            const std::int64_t column = first + bit;
            // Columns beyond the canvas count as opaque in the run, so none is visited.
            LOOPFINDER_ASSERT(0 <= column && column < std::int64_t{canvas.width});
            FrontToBackCanvas::Pixel& pixel = row_pixels[column];
            const std::uint8_t level = levels[bit];
            if (level == 255) {
                coatFully(pixel, red, green, blue);
                full |= bitMask(static_cast<unsigned>(bit));
                continue;
            }
            if (coatSettles(pixel, opacity_of[level], red, green, blue, canvas.below)) {
                markOpaquePixel(canvas, row, static_cast<std::size_t>(column));
            } else {
                still_open.push_back(openPixel(row, column, level));
            }
        }
        // The fully covered columns turn opaque, word by word of the row: bits [low, high) of
        // the run fall in the word.
        for (std::int64_t word = first >> 6; full != 0 && word <= (first + 63) >> 6; ++word) {
            const std::int64_t low = std::max<std::int64_t>(word * 64 - first, 0);
            const std::int64_t high = std::min<std::int64_t>(word * 64 + 64 - first, 64);
            const std::uint64_t part =
                full & bitRange(static_cast<unsigned>(low), static_cast<unsigned>(high));
            if (part != 0) {
                const std::int64_t shift = word * 64 - first;
                markOpaqueBits(canvas, row, word, shift >= 0 ? part >> shift : part << -shift);
            }
        }
    }
}

// Many coats at once, as a run of markers at one place holds them back. The coats of one pixel
// each wait on the one before (its transmittance), so pixels take them side by side, four at a
// time in the lanes of one vector, each lane by the very operations of one pixel's loop in
// repaintOpenPixels, which gives the same floats. A lane whose pixel has settled or taken all
// its coats is written back and takes the next pixel, or stays idle: a coat of opacity 0 on a
// transmittance of 1 changes nothing.
constexpr std::uint32_t kLaneLayers = 8;  // from this many coats on

// Four floats or counts, one register where the processor has vectors of four. Each operation
// is that of each lane on its own, rounded as the same operation on one float; a comparison
// gives all ones in the lanes where it holds.
using FloatLanes = float __attribute__((vector_size(16)));
using CountLanes = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;
static_assert(sizeof(FloatLanes) == kLanes * sizeof(float) &&
              sizeof(CountLanes) == kLanes * sizeof(std::int32_t));

struct CoatLanes {
    FloatLanes red{};
    FloatLanes green{};
    FloatLanes blue{};
    FloatLanes transmittance{};
    FloatLanes opacity{};
    CountLanes left{};                              // coats still to come
    FrontToBackCanvas::Pixel* stored[kLanes] = {};  // null for an idle lane
    std::uint32_t entries[kLanes] = {};
};

bool anyLane(CountLanes lanes) {
    std::uint64_t words[2];
    static_assert(sizeof words == sizeof lanes);
    std::memcpy(words, &lanes, sizeof words);
    return (words[0] | words[1]) != 0;
}

// isSettled on each lane: the same operations, each rounded as on one float, and the same
// conversion towards zero.
CountLanes settledLanes(const CoatLanes& lanes, const FrontToBackCanvas::BelowRange& below) {
    const FloatLanes shows = lanes.transmittance;
    const auto same = [shows](FloatLanes value, float low, float high) {
        return __builtin_convertvector(value + shows * low + 0.5f, CountLanes) ==
               __builtin_convertvector(value + shows * high + 0.5f, CountLanes);
    };
    return (shows < below.settles_below) & same(lanes.red, below.low[0], below.high[0]) &
           same(lanes.green, below.low[1], below.high[1]) &
           same(lanes.blue, below.low[2], below.high[2]);
}

bool isOpaque(const FrontToBackCanvas& canvas, std::uint32_t entry) {
    return pixelOpaque(canvas, openPixelRow(entry), openPixelColumn(entry));
}

// The open pixels that are not opaque yet, one after the other, each into a lane.
struct LaneFeed {
    const std::vector<std::uint32_t>& pixels;
    std::size_t next = 0;
    std::uint32_t layers = 0;
};

// Loads the next pixel of `feed` into `lane`, or leaves the lane idle; whether it loaded one.
bool loadLane(FrontToBackCanvas& canvas, LaneFeed& feed, CoatLanes& lanes, std::size_t lane) {
    while (feed.next < feed.pixels.size()) {
        const std::uint32_t entry = feed.pixels[feed.next++];
        if (isOpaque(canvas, entry)) {
            continue;
        }
        FrontToBackCanvas::Pixel& stored =
            canvas.pixels[std::size_t{openPixelRow(entry)} * canvas.width + openPixelColumn(entry)];
        lanes.red[lane] = stored.red;
        lanes.green[lane] = stored.green;
        lanes.blue[lane] = stored.blue;
        lanes.transmittance[lane] = stored.transmittance;
        lanes.opacity[lane] = kOpacity[openPixelCoverage(entry)];
        lanes.left[lane] = static_cast<std::int32_t>(feed.layers);
        lanes.stored[lane] = &stored;
        lanes.entries[lane] = entry;
        return true;
    }
    lanes.red[lane] = lanes.green[lane] = lanes.blue[lane] = 0;
    lanes.transmittance[lane] = 1;
    lanes.opacity[lane] = 0;
    lanes.left[lane] = std::numeric_limits<std::int32_t>::max();
    lanes.stored[lane] = nullptr;
    return false;
}

// Coats every lane until one may have settled or taken its last coat.
void coatLanes(CoatLanes& lanes, const Color& color, const FrontToBackCanvas::BelowRange& below) {
    const float red = color.red;
    const float green = color.green;
    const float blue = color.blue;
    // Held in registers until a lane needs a look.
    CoatLanes held = lanes;
    for (;;) {
        const FloatLanes weight = held.transmittance * held.opacity;
        held.red += weight * red;
        held.green += weight * green;
        held.blue += weight * blue;
        held.transmittance -= weight;
        held.left -= 1;
        // A lane may settle once it lets little enough through; from then on it is checked
        // after each coat, as one pixel is.
        if (anyLane((held.transmittance < below.settles_below) | (held.left == 0))) [[unlikely]] {
            if (anyLane(settledLanes(held, below) | (held.left == 0))) {
                break;
            }
        }
    }
    lanes = held;
}

// repaintOpenPixels for many layers: the pixels not opaque yet take their coats in lanes, then
// those that are opaque now are dropped as the one-by-one loop drops them, so that the pixels
// stay in the same order. Out of line, so that its frame does not weigh on the short calls.
[[gnu::noinline]] void repaintInLanes(FrontToBackCanvas& canvas, const Color& color,
                                      std::uint32_t layers, OpenPixels& open) {
    std::vector<std::uint32_t>& pixels = open.pixels;
    const FrontToBackCanvas::BelowRange below = canvas.below;
    CoatLanes lanes;
    LaneFeed feed{pixels, 0, layers};
    std::size_t busy = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        busy += loadLane(canvas, feed, lanes, lane) ? 1 : 0;
    }
    while (busy > 0) {
        coatLanes(lanes, color, below);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            if (lanes.stored[lane] == nullptr) {
                continue;
            }
            const FrontToBackCanvas::Pixel pixel{lanes.red[lane], lanes.green[lane],
                                                 lanes.blue[lane], lanes.transmittance[lane]};
            const bool settled =
                pixel.transmittance < below.settles_below && isSettled(pixel, below);
            if (!settled && lanes.left[lane] != 0) {
                continue;
            }
            *lanes.stored[lane] = pixel;
            if (settled) {
                markOpaquePixel(canvas, openPixelRow(lanes.entries[lane]),
                                openPixelColumn(lanes.entries[lane]));
            }
            busy -= loadLane(canvas, feed, lanes, lane) ? 0 : 1;
        }
    }
    for (std::size_t k = 0; k < pixels.size();) {
        if (isOpaque(canvas, pixels[k])) {
            pixels[k] = pixels.back();
            pixels.pop_back();
            continue;
        }
        ++k;
    }
}

}  // namespace

namespace {

// repaintOpenPixels one coat after the other; `kOneCoat` for the usual single coat of a shape
// painted again, which needs no loop over coats.
template <bool kOneCoat>
void repaintEach(FrontToBackCanvas& canvas, const Color& color, std::uint32_t layers,
                 OpenPixels& open) {
    std::vector<std::uint32_t>& pixels = open.pixels;
    const float red = color.red;
    const float green = color.green;
    const float blue = color.blue;
    const std::uint32_t width = canvas.width;
    const FrontToBackCanvas::BelowRange& below = canvas.below;
    for (std::size_t k = 0; k < pixels.size();) {
        const std::uint32_t entry = pixels[k];
        const std::uint32_t row = openPixelRow(entry);
        const std::uint32_t column = openPixelColumn(entry);
        bool opaque = pixelOpaque(canvas, row, column);
        if (!opaque) {
            // The coats go on a copy held in registers, written back once.
            FrontToBackCanvas::Pixel& stored = canvas.pixels[std::size_t{row} * width + column];
            FrontToBackCanvas::Pixel pixel = stored;
            const float opacity = kOpacity[openPixelCoverage(entry)];
            if constexpr (kOneCoat) {
                opaque = coatSettles(pixel, opacity, red, green, blue, below);
            } else {
                for (std::uint32_t layer = 0; layer < layers; ++layer) {
                    if (coatSettles(pixel, opacity, red, green, blue, below)) {
                        opaque = true;
                        break;
                    }
                }
            }
            stored = pixel;
            if (opaque) {
                markOpaquePixel(canvas, row, column);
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

// A shape's pixels are distinct, so their order does not matter and one that turned opaque can
// be swapped out.
void repaintOpenPixels(FrontToBackCanvas& canvas, const Color& color, std::uint32_t layers,
                       OpenPixels& open) {
    if (layers == 1) {
        repaintEach<true>(canvas, color, layers, open);
    } else if (layers >= kLaneLayers && layers <= std::numeric_limits<std::int32_t>::max()) {
        repaintInLanes(canvas, color, layers, open);
    } else {
        repaintEach<false>(canvas, color, layers, open);
    }
}

void paintUnderKeepingOpen(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                           std::int64_t dy, const Color& color, OpenPixels& open) {
    const std::array<float, 256>& opacity_of = opacityTable();
    open.known = true;
    open.pixels.clear();
    if (!coverage.grid.covered.empty()) {
        paintGridUnder(canvas, coverage.grid, dx, dy, color, opacity_of, open.pixels);
        return;
    }
    for (const CoverageRow& shape_row : coverage.rows) {
        paintRowUnder(canvas, coverage, shape_row, dx, dy, color, opacity_of, &open.pixels);
    }
}

}  // namespace loopfinder
