#include "report/layout/report_lines.h"

#include <limits>

namespace loopfinder {

std::vector<std::string_view> splitReportLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        if (feed != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    }
    return lines;
}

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
