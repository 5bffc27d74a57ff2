#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/graph_types.h"
#include "report/draw_error.h"
#include "report/layout/node_layout.h"
#include "report/layout/picture_geometry.h"
#include "report/raster/pixel_point.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// A node's caption is its id in decimal, kCaptionSize pixels high, anchored kCaptionOffset
// pixels left of and above the node's pixel, and cut at the picture's right edge.
inline constexpr float kCaptionSize = 40.0f;
inline constexpr std::int32_t kCaptionOffset = 10;

// The first glyph's pen and the squares' top row of the caption of the node at `pixel`.
inline GlyphLine captionLine(GlyphSquare square, PixelPoint pixel) {
    return startLine(pixel.x - kCaptionOffset, pixel.y - kCaptionOffset, square, kPictureWidth);
}

// What the captions laid out from the digit glyphs can reach: the rows of their glyph squares,
// and, when no digit's advance plus the kerning after it is negative, only the columns from
// their anchor on, since their pens then only move rightwards.
struct CaptionGeometry {
    GlyphSquare square;
    bool grows_rightwards = false;
};

CaptionGeometry captionGeometry(const DigitGlyphs& digits);

// Whether a caption at `pixel` may put ink on the pixel at (row, column), when captions grow
// rightwards: only in the rows of its glyph squares, from its anchor's column on.
inline bool captionMayReach(const CaptionGeometry& geometry, PixelPoint pixel, std::int64_t row,
                            std::int64_t column) {
    const GlyphLine line = captionLine(geometry.square, pixel);
    return column >= static_cast<std::int64_t>(line.pen) && row >= line.top &&
           row < line.top + line.side;
}

// Lays out the caption of the node marker at `pixel`: its id in decimal.
std::optional<DrawError> layOutCaption(TextRenderer& text, NodeId id, PixelPoint pixel,
                                       std::vector<PlacedGlyph>& out);

// The same from the digit glyphs of the caption size, which makeCaptionDigits gives once the
// captions are known to draw without a failure.
void layOutCaption(const DigitGlyphs& digits, NodeId id, PixelPoint pixel,
                   std::vector<PlacedGlyph>& out);
std::optional<DigitGlyphs> makeCaptionDigits(TextRenderer& text);

// Where the passes meet the first caption that cannot be drawn: the marker's number in
// drawing order and how many of its glyphs come before the failing one.
struct FirstFailure {
    std::size_t marker = 0;
    std::size_t glyphs = 0;
    DrawError error;
};

// Walks the markers forwards up to the first caption that cannot be drawn, if any: nothing
// after it is drawn.
std::optional<FirstFailure> findFirstFailure(TextRenderer& text, const NodeList& node_list,
                                             const NodePlaces& places);

}  // namespace loopfinder
