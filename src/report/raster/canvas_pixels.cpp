/*
 * Paints shapes beneath what a canvas already holds, so nearer shapes must be painted first. Each
 * row of a shape is clipped to the canvas and dropped early if its whole extent is opaque;
 * otherwise its spans coat the pixels that still let light through. The opaque bits link the
 * steps: they decide which pixels are visited, and pixels are marked once a coat covers or settles
 * them.
 */
#include "report/raster/canvas_pixels.h"

#include <algorithm>

#include "common/bits.h"
#include "common/invariant.h"
#include "report/raster/open_pixels.h"

namespace loopfinder {

namespace {

// Columns [begin, end) of row `row` turn opaque; they lie on the canvas.
void markOpaque(FrontToBackCanvas& canvas, std::int64_t row, std::int64_t begin, std::int64_t end) {
    LOOPFINDER_ASSERT(0 <= begin && begin <= end && end <= std::int64_t{canvas.width});
    forEachWordOfRange(static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                       [&](std::size_t word, std::uint64_t mask) {
                           markOpaqueBits(canvas, row, static_cast<std::int64_t>(word), mask);
                           return true;
                       });
}

// Calls visit(column) for each column of [begin, end) whose pixel still lets light through;
// opaque pixels are skipped a word at a time. The columns lie on the canvas.
template <typename Visit>
inline void forEachOpenColumn(const std::uint64_t* row_bits, std::int64_t begin, std::int64_t end,
                              Visit&& visit) {
    LOOPFINDER_ASSERT(0 <= begin && begin <= end);
    forEachWordOfRange(
        static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
        [&](std::size_t word, std::uint64_t mask) {
            // With a mask of 1111 and row bits of 0101, bits 1 and 3 are visited. The open bits
            // are worked out before the visits start, so a visit may mark its own pixel opaque
            // without upsetting the loop.
            forEachBit(mask & ~row_bits[word], [&](int bit) {
                visit(static_cast<std::int64_t>(bitPosition(word, static_cast<unsigned>(bit))));
            });
            return true;
        });
}

}  // namespace

// The row's spans are the `count` entries of coverage.spans from `first` on, and all are painted
// at the row's own y. `opacity_of` is indexed by coverage level.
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
    if (pixelsOpaque(canvas, row, extent_begin, extent_end)) {
        return;
    }
    // Taken once for all spans of the row, so canvas.opaque must not be resized while they are
    // painted.
    const std::uint64_t* row_bits =
        canvas.opaque.data() + static_cast<std::size_t>(row) * canvas.words_per_row;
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
        // A span of zero coverage would add no colour, yet its pixels could still be listed in
        // still_open.
        if (span.coverage == 0 || begin >= end) {
            continue;
        }
        if (span.coverage == 255) {
            forEachOpenColumn(row_bits, begin, end, [&](std::int64_t column) {
                coatFully(row_pixels[column], red, green, blue);
            });
            // Marking comes after the coats, since columns already marked would be skipped and
            // never receive the colour. The whole range is marked, including pixels that were
            // opaque before.
            markOpaque(canvas, row, begin, end);
            continue;
        }
        const float opacity = opacity_of[span.coverage];
        forEachOpenColumn(row_bits, begin, end, [&](std::int64_t column) {
            // The call itself paints the coat; its answer only says whether the pixel is finished.
            // At coverage 128 the opacity is about 0.502, so an untouched pixel with transmittance
            // 1 keeps about 0.498.
            if (coatSettles(row_pixels[column], opacity, red, green, blue, canvas.below)) {
                markOpaquePixel(canvas, row, static_cast<std::size_t>(column));
            } else if (still_open != nullptr) {
                // Keeps the span's coverage level, not the light still passing through the pixel.
                still_open->push_back(openPixel(row, column, span.coverage));
            }
        });
    }
}

void paintUnder(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                std::int64_t dy, Color color) {
    const std::array<float, 256>& opacity_of = opacityTable();
    for (const CoverageRow& shape_row : coverage.rows) {
        // Passing null means the pixels left open are not collected.
        paintRowUnder(canvas, coverage, shape_row, dx, dy, color, opacity_of, nullptr);
    }
}

}  // namespace loopfinder
