#include "report/raster/canvas_pixels.h"

#include <algorithm>

#include "common/bits.h"
#include "report/raster/open_pixels.h"

namespace loopfinder {

namespace {

// Whether every pixel of row bits [begin, end) is already opaque.
bool allOpaque(const std::uint64_t* row_bits, std::int64_t begin, std::int64_t end) {
    return allBitsSet(row_bits, begin, end);
}

void markOpaque(FrontToBackCanvas& canvas, std::int64_t row, std::int64_t begin, std::int64_t end) {
    forEachWordOfRange(begin, end, [&](std::int64_t word, std::uint64_t mask) {
        markOpaqueBits(canvas, row, word, mask);
        return true;
    });
}

// Calls visit(column) for each column of [begin, end) whose pixel still lets light through;
// opaque pixels are skipped a word at a time.
template <typename Visit>
inline void forEachOpenColumn(const std::uint64_t* row_bits, std::int64_t begin, std::int64_t end,
                              Visit&& visit) {
    forEachWordOfRange(begin, end, [&](std::int64_t word, std::uint64_t mask) {
        forEachBit(mask & ~row_bits[word], [&](int bit) { visit((word << 6) + bit); });
        return true;
    });
}

}  // namespace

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
                coatFully(row_pixels[column], red, green, blue);
            });
            markOpaque(canvas, row, begin, end);
            continue;
        }
        const float opacity = opacity_of[span.coverage];
        forEachOpenColumn(row_bits, begin, end, [&](std::int64_t column) {
            if (coatSettles(row_pixels[column], opacity, red, green, blue, canvas.below)) {
                markOpaqueBits(canvas, row, column >> 6, std::uint64_t{1} << (column & 63));
            } else if (still_open != nullptr) {
                still_open->push_back(openPixel(row, column, span.coverage));
            }
        });
    }
}

void paintUnder(FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                std::int64_t dy, Color color) {
    const std::array<float, 256>& opacity_of = opacityTable();
    for (const CoverageRow& shape_row : coverage.rows) {
        paintRowUnder(canvas, coverage, shape_row, dx, dy, color, opacity_of, nullptr);
    }
}

}  // namespace loopfinder
