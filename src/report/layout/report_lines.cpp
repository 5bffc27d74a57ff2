/*
 * Turns a report line's index into picture rows, places its glyphs there and works out how tall
 * the picture must be. Both sums rest on the constants of picture_geometry.h, so the height covers
 * the bands that the lines are laid out in.
 */
#include "report/layout/report_lines.h"

#include <limits>

#include "common/invariant.h"

namespace loopfinder {

std::optional<DrawError> layOutReportLine(TextRenderer& text, std::string_view line,
                                          std::size_t index, std::vector<PlacedGlyph>& out) {
    const std::int64_t step_top =
        std::int64_t{kGraphAreaRows} +
        std::int64_t{kReportLineHeight} * static_cast<std::int64_t>(index);
    // The vector may already hold other lines' glyphs; only those added from here on are checked
    // against this line's band.
    const std::size_t first = out.size();
    std::optional<DrawError> failure =
        layOutText(text, line, kReportTextLeft, step_top + kReportTextAnchor, kReportTextSize,
                   kPictureWidth, out);
    // The panel is written a band at a time (draw_image.cpp), and a band paints only its own
    // rows: a glyph reaching past its line's band would lose the pixels there.
    const std::int64_t band_top = reportLineBandTop(index);
    for (std::size_t k = first; k < out.size(); ++k) {
        const std::vector<CoverageRow>& rows = out[k].coverage->rows;
        // Looking at the first and last row is enough only while a glyph's rows run from top to
        // bottom.
        LOOPFINDER_ASSERT(rows.empty() ||
                          (out[k].top + rows.front().y >= band_top &&
                           out[k].top + rows.back().y < band_top + kReportBandRows));
    }
    return failure;
}

std::optional<std::uint32_t> pictureHeight(std::size_t line_count) {
    constexpr std::uint64_t kPixelLimit = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t kMaxHeight = kPixelLimit / kPictureWidth;
    constexpr std::uint64_t kMaxLines =
        (kMaxHeight - kGraphAreaRows - kReportPanelBaseRows) / kReportLineHeight;
    // Tested before multiplying, because 2^32 lines would otherwise be cut to a height of 900. The
    // limit is (5368709 - 900) / 40 = 134195.
    if (line_count > kMaxLines) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(kGraphAreaRows + kReportPanelBaseRows +
                                      kReportLineHeight * line_count);
}

}  // namespace loopfinder
