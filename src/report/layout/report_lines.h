#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "report/draw_error.h"
#include "report/layout/picture_geometry.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// Lays out report line `index` of the panel below the graph area: where each of its glyphs
// goes, as far as the picture's width, each inside the line's band. On a failing glyph, the
// glyphs before it.
std::optional<DrawError> layOutReportLine(TextRenderer& text, std::string_view line,
                                          std::size_t index, std::vector<PlacedGlyph>& out);

// The first picture row of report line `index`'s band, the kReportBandRows rows it can paint.
inline std::int64_t reportLineBandTop(std::size_t index) {
    return std::int64_t{kGraphAreaRows} + kReportBandOffset +
           std::int64_t{kReportLineHeight} * static_cast<std::int64_t>(index);
}

// Height of a picture whose panel shows `line_count` report lines (see picture_geometry.h); none
// when the picture's pixel count would not fit in 32 bits (more than 134,195 lines).
std::optional<std::uint32_t> pictureHeight(std::size_t line_count);

}  // namespace loopfinder
