#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <vector>

namespace loopfinder {

// A run of pixels of one row that a shape covers equally: coverage 255 is full, 0 is none.
struct CoverageSpan {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = 0;
    std::uint8_t coverage = 0;

    friend bool operator==(const CoverageSpan&, const CoverageSpan&) = default;
};
using CoverageSpans = std::vector<CoverageSpan>;

// The spans of one row of a shape: spans [first, first + count), reaching from column left to
// column right (exclusive).
struct CoverageRow {
    std::int32_t y = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A shape at most 64 pixels wide as a grid over its box as well: for each row of the box, a
// bit for each column it covers (bit k for column left + k) and 64 coverage levels. Painting a
// glyph or a disc where most of it is hidden already then costs a few operations a row.
struct CoverageGrid {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::vector<std::uint64_t> covered;  // by row of the box
    std::vector<std::uint8_t> levels;    // 64 for each row of the box
};

// A shape's coverage with its spans grouped by row, so that a row can be judged at once; for a
// narrow shape that asked for one, its grid too (empty otherwise).
struct Coverage {
    CoverageSpans spans;
    std::vector<CoverageRow> rows;
    CoverageGrid grid;
};

// Groups the spans, which must come row by row and left to right within a row, into rows.
void indexCoverageRows(Coverage& coverage);

// Fills the grid of a shape whose rows are indexed, when it is at most 64 pixels wide.
void gridCoverage(Coverage& coverage);

// Half-open pixel rectangle [left, right) × [top, bottom).
struct PixelBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Rasterises a closed outline with FreeType's anti-aliasing rasteriser and appends its coverage,
// clipped to `clip`, as spans. The outline is in 26.6 fixed-point pixel units with y growing
// downward, so span rows are picture rows; both windings fill (non-zero rule). Coordinates must
// stay well inside ±32767 pixels. Returns false when FreeType refuses the outline.
bool renderOutlineSpans(FT_Library library, FT_Outline& outline, const PixelBox& clip,
                        CoverageSpans& out);

}  // namespace loopfinder
