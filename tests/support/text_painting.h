#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "report/draw_error.h"
#include "report/raster/canvas_band.h"
#include "report/raster/color.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// Draws one line of UTF-8 text whose box has its top-left corner at the anchor, in picture
// coordinates, `size` pixels high. Each glyph is cut to its own size × size square; whatever
// falls outside the band is dropped. A failing glyph stops the text, leaving the glyphs before
// it painted.
std::optional<DrawError> drawText(TextRenderer& renderer, CanvasBand& band, std::string_view text,
                                  std::int64_t anchor_x, std::int64_t anchor_y, float size,
                                  Color color);

}  // namespace loopfinder
