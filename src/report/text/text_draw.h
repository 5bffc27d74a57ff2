#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/draw_error.h"
#include "report/raster/color.h"
#include "report/raster/coverage_spans.h"
#include "report/text/font_face.h"

namespace loopfinder {

// A glyph as drawn at one text size: its coverage relative to the top-left corner of its
// square, and how far it moves the pen, in pixels.
struct RenderedGlyph {
    Coverage coverage;
    float advance = 0;
};

// Everything text drawing keeps between texts. The face is looked up and opened by the first
// layOutText call (in the program, for the first node caption or report line), so a run that
// lays out no text never starts Fontconfig.
struct TextRenderer {
    FT_Library library = nullptr;         // not owned
    FreeTypeFace face;                    // null until the first text is laid out
    std::optional<DrawError> face_error;  // why the face could not be had, once that is known
    FT_UInt replacement_glyph = 0;        // the face's glyph for U+FFFD; 0 when it has none
    // Keyed by the bits of the text size (high half) and the glyph index (low half).
    std::unordered_map<std::uint64_t, RenderedGlyph> glyphs;
    // Captions and report lines are mostly ASCII: for those characters the face's glyph index,
    // the kerning of each pair in font units and, at the size last drawn, the rendered glyph
    // are kept at hand, so that laying them out asks neither the face nor the map.
    std::array<FT_UInt, 128> ascii_glyphs{};  // glyph index + 1; 0 until looked up
    std::vector<std::int32_t> ascii_kerning;  // [previous × 128 + next]; empty until needed
    float ascii_rendered_size = 0;
    std::array<const RenderedGlyph*, 128> ascii_rendered{};
};

TextRenderer makeTextRenderer(FT_Library library);

// One glyph of a laid-out text: its cached coverage and the top-left corner of its square.
struct PlacedGlyph {
    const Coverage* coverage = nullptr;
    std::int64_t left = 0;
    std::int64_t top = 0;
};

// Works out where each glyph of a line of UTF-8 text goes, rendering glyphs the cache lacks,
// and appends the glyphs that can show left of column `right_limit`. On a failing glyph it
// stops, with the glyphs before it appended.
std::optional<DrawError> layOutText(TextRenderer& renderer, std::string_view text,
                                    std::int64_t anchor_x, std::int64_t anchor_y, float size,
                                    std::int64_t right_limit, std::vector<PlacedGlyph>& out);

// The squares that the glyphs of a text of one usable size are rendered into: their side, and
// how far their top row lies above the text's anchor row.
struct GlyphSquare {
    std::int32_t side = 0;
    std::int64_t headroom = 0;
};

GlyphSquare glyphSquare(float size);

// A line of glyphs as it is laid out: where the pen is, the top row and side of the glyph
// squares, and the column from which nothing shows.
struct GlyphLine {
    float pen = 0;
    std::int64_t top = 0;
    std::int32_t side = 0;
    std::int64_t right_limit = 0;
};

// The first half of placing a glyph, its kerning added to the pen: where its square starts.
// Ink left of a square is cut off, so the square starts at the pen truncated; and advances
// outweigh kerning, so pens only move rightwards: once a square starts at or past the right
// limit, nothing further shows, and the line ends (false).
inline bool glyphSquareStarts(const GlyphLine& line, float& left_edge) {
    left_edge = std::trunc(line.pen);
    return !(left_edge >= static_cast<float>(line.right_limit));
}

// The second half: the glyph whose square starts at `left_edge` is appended, and the pen moves
// past it. A square wholly left of the picture paints nothing, and its pen may lie beyond the
// range of a pixel coordinate, so it is left out.
inline void placeGlyph(GlyphLine& line, float left_edge, const Coverage& coverage, float advance,
                       std::vector<PlacedGlyph>& out) {
    if (left_edge + static_cast<float>(line.side) > 0.0f) {
        out.push_back(PlacedGlyph{&coverage, static_cast<std::int64_t>(left_edge), line.top});
    }
    line.pen += advance;
}

// The ten decimal digits as layOutText places them at one size: their glyphs, their advances
// and the kerning of each pair, in pixels. Captions are decimal ids, a million of them in a
// large graph, and laying them out from these takes a few operations a digit.
struct DigitGlyphs {
    std::array<const Coverage*, 10> coverage{};
    std::array<float, 10> advance{};
    std::array<float, 100> kerning{};  // [previous × 10 + next]
    GlyphSquare square;
};

// The digits at `size`, rendering those the cache lacks; none when the face cannot be had, a
// digit cannot be rendered or the face has no glyph for one, in which case layOutText is the
// way to lay them out.
std::optional<DigitGlyphs> makeDigitGlyphs(TextRenderer& renderer, float size);

// Goes on laying out `digits` from digit `from` on `line`, whose pen is where the digit before
// left it (kerning not yet added), by the steps layOutText takes, so the same glyphs land on
// the same pixels; records in `pens`, when given, where each digit from `from` on leaves the
// pen.
inline void continueDigits(const DigitGlyphs& glyphs, std::string_view digits, std::size_t from,
                           GlyphLine line, std::vector<PlacedGlyph>& out,
                           std::vector<float>* pens = nullptr) {
    for (std::size_t k = from; k < digits.size(); ++k) {
        const auto digit = static_cast<std::size_t>(digits[k] - '0');
        if (k > 0) {
            line.pen += glyphs.kerning[static_cast<std::size_t>(digits[k - 1] - '0') * 10 + digit];
        }
        float left_edge = 0;
        if (!glyphSquareStarts(line, left_edge)) {
            break;
        }
        placeGlyph(line, left_edge, *glyphs.coverage[digit], glyphs.advance[digit], out);
        if (pens != nullptr) {
            pens->push_back(line.pen);
        }
    }
}

// The line of a text anchored at (anchor_x, anchor_y) in squares `square`.
inline GlyphLine startLine(std::int64_t anchor_x, std::int64_t anchor_y, GlyphSquare square,
                           std::int64_t right_limit) {
    return GlyphLine{.pen = static_cast<float>(anchor_x),
                     .top = anchor_y - square.headroom,
                     .side = square.side,
                     .right_limit = right_limit};
}

// Whether layOutText takes text `size` pixels high: glyph outlines must stay well inside
// FreeType's raster range.
bool textSizeUsable(float size);

}  // namespace loopfinder
