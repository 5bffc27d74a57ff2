#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "report/canvas_band.h"
#include "report/color.h"
#include "report/coverage_spans.h"
#include "report/draw_error.h"
#include "report/font_face.h"

namespace loopfinder {

// A glyph as drawn at one text size: its coverage relative to the top-left corner of its
// square, and how far it moves the pen, in pixels.
struct RenderedGlyph {
    CoverageSpans spans;
    float advance = 0;
};

// Everything text drawing keeps between texts. The face is looked up and opened by the first
// drawText, so a run that draws no text never starts Fontconfig.
struct TextRenderer {
    FT_Library library = nullptr;         // not owned
    FreeTypeFace face;                    // null until the first text is drawn
    std::optional<DrawError> face_error;  // why the face could not be had, once that is known
    FT_UInt replacement_glyph = 0;        // the face's glyph for U+FFFD; 0 when it has none
    // Keyed by the bits of the text size (high half) and the glyph index (low half).
    std::unordered_map<std::uint64_t, RenderedGlyph> glyphs;
};

TextRenderer makeTextRenderer(FT_Library library);

// Draws one line of UTF-8 text whose box has its top-left corner at the anchor, in picture
// coordinates, `size` pixels high. Each glyph is cut to its own size × size square; whatever
// falls outside the band is dropped. A failing glyph stops the text, leaving the glyphs before
// it painted.
std::optional<DrawError> drawText(TextRenderer& renderer, CanvasBand& band, std::string_view text,
                                  std::int64_t anchor_x, std::int64_t anchor_y, float size,
                                  Color color);

}  // namespace loopfinder
