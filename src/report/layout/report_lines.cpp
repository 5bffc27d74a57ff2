#include "report/layout/report_lines.h"

#include <limits>

namespace loopfinder {

std::optional<DrawError> layOutReportLine(TextRenderer& text, std::string_view line,
                                          std::size_t index, std::vector<PlacedGlyph>& out) {
    constexpr float kReportLineSize = 30.0f;
    const std::int64_t start_y =
        30 + std::int64_t{kReportLineHeight} * static_cast<std::int64_t>(index);
    return layOutText(text, line, 20, kGraphAreaRows + start_y, kReportLineSize, kPictureWidth,
                      out);
}

std::optional<std::uint32_t> pictureHeight(std::size_t line_count) {
    constexpr std::uint64_t kPixelLimit = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t kMaxHeight = kPixelLimit / kPictureWidth;
    constexpr std::uint64_t kMaxLines = (kMaxHeight - 900) / kReportLineHeight;
    if (line_count > kMaxLines) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(900 + kReportLineHeight * line_count);
}

}  // namespace loopfinder
