/*
 * Fills a band of packed RGB rows with a colour, paints clipped coverage spans over it, and
 * restores it for reuse. Solid runs are copied from a small per-thread cache of repeated colours,
 * while partly covered ones are blended pixel by pixel. Painting merges the rows it touched into
 * the band's dirty range, and a reset repaints just that range. Pixels changed without widening
 * the range would therefore survive a reset.
 */
#include "report/raster/canvas_band.h"

#include <algorithm>
#include <cstring>

namespace loopfinder {

namespace {

constexpr std::size_t kPatternPixels = 1024;

// One colour repeated over a run of pixels, ready to copy. Painting alternates between a handful
// of colours, so the last few patterns are kept.
struct ColorPattern {
    Color color;
    bool ready = false;
    std::uint8_t bytes[kPatternPixels * 3];
};

// The pointer leads into a per-thread cache whose four entries are replaced in turn, whether or
// not they were used lately. The bytes behind it are overwritten at the fourth later miss on the
// same thread, so it must not be kept for long.
const std::uint8_t* patternFor(Color color) {
    thread_local ColorPattern patterns[4];
    thread_local std::size_t next_victim = 0;
    for (const ColorPattern& pattern : patterns) {
        // Without `ready`, an entry not yet filled could match a colour equal to its initial value
        // and hand out unfilled bytes.
        if (pattern.ready && pattern.color == color) {
            return pattern.bytes;
        }
    }
    ColorPattern& pattern = patterns[next_victim];
    next_victim = (next_victim + 1) % 4;
    pattern.color = color;
    pattern.ready = true;
    for (std::size_t i = 0; i < kPatternPixels; ++i) {
        pattern.bytes[3 * i] = color.red;
        pattern.bytes[3 * i + 1] = color.green;
        pattern.bytes[3 * i + 2] = color.blue;
    }
    return pattern.bytes;
}

// `count` is in pixels, and `pattern` must hold kPatternPixels of them. A run of 2500 goes out as
// 1024, 1024 and 452; each step is whole pixels, so restarting the pattern keeps the channels
// aligned.
void fillPixels(std::uint8_t* out, std::size_t count, const std::uint8_t* pattern) {
    while (count > 0) {
        const std::size_t step = std::min(count, kPatternPixels);
        std::memcpy(out, pattern, step * 3);
        out += step * 3;
        count -= step;
    }
}

void markDirty(CanvasBand& band, std::uint32_t begin, std::uint32_t end) {
    // An empty range is replaced, not merged: taking the minimum with its begin of 0 would stretch
    // a first painting of row 31 to [0, 32).
    if (band.dirty_begin >= band.dirty_end) {
        band.dirty_begin = begin;
        band.dirty_end = end;
    } else {
        band.dirty_begin = std::min(band.dirty_begin, begin);
        band.dirty_end = std::max(band.dirty_end, end);
    }
}

// Paints one run that is already known to lie inside the band.
inline void paintRun(std::uint8_t* out, std::size_t count, Color color, std::uint8_t coverage,
                     const std::uint8_t* pattern) {
    // Blending at 255 gives exactly the new colour, so copying changes speed and not the result.
    if (coverage == 255) {
        if (count <= 8) {
            for (std::size_t i = 0; i < count; ++i, out += 3) {
                out[0] = color.red;
                out[1] = color.green;
                out[2] = color.blue;
            }
        } else {
            fillPixels(out, count, pattern);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i, out += 3) {
        out[0] = blendChannel(out[0], color.red, coverage);
        out[1] = blendChannel(out[1], color.green, coverage);
        out[2] = blendChannel(out[2], color.blue, coverage);
    }
}

}  // namespace

CanvasBand makeCanvasBand(std::uint32_t width, std::int64_t first_row, std::uint32_t rows,
                          Color fill) {
    CanvasBand band{width, first_row, rows, {}, fill, 0, 0};
    // Widening before multiplying keeps the size out of 32-bit arithmetic, where a large band
    // would wrap.
    band.rgb.resize(std::size_t{width} * rows * 3);
    fillPixels(band.rgb.data(), std::size_t{width} * rows, patternFor(fill));
    return band;
}

void resetCanvasBand(CanvasBand& band, std::int64_t first_row) {
    band.first_row = first_row;
    // Dirty rows count from the top of the band, so changing first_row above does not disturb
    // them.
    if (band.dirty_begin < band.dirty_end) {
        fillPixels(band.rgb.data() + std::size_t{band.width} * band.dirty_begin * 3,
                   std::size_t{band.width} * (band.dirty_end - band.dirty_begin),
                   patternFor(band.fill));
    }
    band.dirty_begin = band.dirty_end = 0;
}

void paintSpans(CanvasBand& band, const CoverageSpans& spans, std::int64_t dx, std::int64_t dy,
                Color color) {
    const std::uint8_t* pattern = patternFor(color);
    const std::int64_t width = band.width;
    // These start beyond either end, so the first visible span sets both; a highest_row still at
    // -1 means nothing was painted.
    std::int64_t lowest_row = band.rows;
    std::int64_t highest_row = -1;
    for (const CoverageSpan& span : spans) {
        const std::int64_t row = span.y + dy - band.first_row;
        if (span.coverage == 0 || row < 0 || row >= band.rows) {
            continue;
        }
        const std::int64_t x = span.x + dx;
        // With a width of 10, a span of 8 pixels at x = -5 is cut to columns [0, 3).
        const std::int64_t begin = std::max<std::int64_t>(x, 0);
        const std::int64_t end = std::min<std::int64_t>(x + span.length, width);
        if (begin >= end) {
            continue;
        }
        lowest_row = std::min(lowest_row, row);
        highest_row = std::max(highest_row, row);
        paintRun(band.rgb.data() + static_cast<std::size_t>(row * width + begin) * 3,
                 static_cast<std::size_t>(end - begin), color, span.coverage, pattern);
    }
    if (highest_row >= 0) {
        markDirty(band, static_cast<std::uint32_t>(lowest_row),
                  static_cast<std::uint32_t>(highest_row + 1));
    }
}

}  // namespace loopfinder
