#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "report/draw_error.h"
#include "report/text/text_draw.h"

namespace loopfinder {

inline constexpr std::uint32_t kPictureWidth = 800;
inline constexpr std::uint32_t kGraphAreaRows = 800;
inline constexpr std::uint32_t kReportLineHeight = 40;

// Lays out report line `index` of the panel below the graph area: where each of its glyphs
// goes, as far as the picture's width. On a failing glyph, the glyphs before it.
std::optional<DrawError> layOutReportLine(TextRenderer& text, std::string_view line,
                                          std::size_t index, std::vector<PlacedGlyph>& out);

// Picture rows that report line `index` can paint: its glyph squares start 25 rows into its
// 40-row step and are 30 rows high.
inline std::int64_t reportLineBandTop(std::size_t index) {
    return 820 + std::int64_t{kReportLineHeight} * static_cast<std::int64_t>(index);
}
inline constexpr std::uint32_t kReportBandRows = kReportLineHeight;

// Height of a picture whose panel shows `line_count` report lines, 900 + 40 per line; none when
// the picture's pixel count would not fit in 32 bits (more than 134,195 lines).
std::optional<std::uint32_t> pictureHeight(std::size_t line_count);

}  // namespace loopfinder
