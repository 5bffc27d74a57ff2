/*
 * Turns a FreeType outline into runs of equally covered pixels, then arranges those runs for
 * painting. The steps build on one another: the rendered spans are grouped into rows, and the grid
 * takes its box from those rows, so each must run after the one before. Spans stay the full
 * record, while rows and grid are derived from them and rebuilt from scratch on each call.
 */
#include "report/raster/coverage_spans.h"

#include <algorithm>

#include "common/bits.h"
#include "common/invariant.h"

namespace loopfinder {

namespace {

// FreeType passes the row once for the whole batch, so it is copied into each span; `user` carries
// the vector set up in renderOutlineSpans.
void collectSpans(int y, int count, const FT_Span* spans, void* user) {
    auto& out = *static_cast<CoverageSpans*>(user);
    for (int i = 0; i < count; ++i) {
        out.push_back(CoverageSpan{spans[i].x, y, spans[i].len, spans[i].coverage});
    }
}

}  // namespace

bool renderOutlineSpans(FT_Library library, FT_Outline& outline, const PixelBox& clip,
                        CoverageSpans& out) {
    // An empty clip box is a success that appends nothing, and FreeType is not called.
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        return true;
    }
    FT_Raster_Params params{};
    params.source = &outline;
    // DIRECT sends the spans to the callback instead of into a bitmap, and CLIP makes the
    // rasteriser heed clip_box.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = collectSpans;
    params.user = &out;
    params.clip_box = FT_BBox{clip.left, clip.top, clip.right, clip.bottom};
    return FT_Outline_Render(library, &outline, &params) == 0;
}

// Spans at y 5 with x 3, length 2 and x 7, length 4 become one row from column 3 to 11 with count
// 2; the gap between them is not recorded in the row.
void indexCoverageRows(Coverage& coverage) {
    coverage.rows.clear();
    const CoverageSpans& spans = coverage.spans;
    for (std::size_t first = 0; first < spans.size();) {
        // A row's spans come together, each right of the last, and rows come top to bottom: the
        // grid's box reaches from the first row to the last.
        LOOPFINDER_ASSERT(coverage.rows.empty() || coverage.rows.back().y < spans[first].y);
        std::size_t end = first + 1;
        while (end < spans.size() && spans[end].y == spans[first].y) {
            LOOPFINDER_ASSERT(spans[end].x >= spans[end - 1].x + spans[end - 1].length);
            ++end;
        }
        coverage.rows.push_back(CoverageRow{
            spans[first].y, spans[first].x, spans[end - 1].x + spans[end - 1].length,
            static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)});
        first = end;
    }
}

void gridCoverage(Coverage& coverage) {
    CoverageGrid& grid = coverage.grid;
    // Cleared before the early returns, so an empty or too wide shape has no grid and
    // paintUnderKeepingOpen falls back to its rows.
    grid = {};
    if (coverage.rows.empty()) {
        return;
    }
    std::int32_t left = coverage.rows.front().left;
    std::int32_t right = coverage.rows.front().right;
    for (const CoverageRow& row : coverage.rows) {
        left = std::min(left, row.left);
        right = std::max(right, row.right);
    }
    const std::int32_t top = coverage.rows.front().y;
    const std::int32_t bottom = coverage.rows.back().y + 1;
    // One 64-bit word holds a row's columns, so a width of exactly 64 still fits.
    if (right - left > 64) {
        return;
    }
    grid.left = left;
    grid.top = top;
    grid.covered.assign(static_cast<std::size_t>(bottom - top), 0);
    grid.levels.assign(grid.covered.size() * 64, 0);
    for (const CoverageSpan& span : coverage.spans) {
        // No bit is set for these pixels, though their span may have widened the box.
        if (span.coverage == 0) {
            continue;
        }
        const auto row = static_cast<std::size_t>(span.y - top);
        for (std::int32_t x = span.x; x < span.x + span.length; ++x) {
            const auto bit = static_cast<std::size_t>(x - left);
            grid.covered[row] |= bitMask(bit);
            // With left 10, a span at x 12 of length 3 in the box's second row sets bits 2 to 4
            // and levels 66 to 68.
            grid.levels[row * 64 + bit] = span.coverage;
        }
    }
}

}  // namespace loopfinder
