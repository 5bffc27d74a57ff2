#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace loopfinder {

inline constexpr std::uint32_t kPictureWidth = 800;
inline constexpr std::uint32_t kGraphAreaRows = 800;
inline constexpr std::uint32_t kReportLineHeight = 40;

// The lines of a report as the picture shows them: cut at each line feed, a carriage return
// right before one dropped with it; a final line feed starts no further line, and an empty text
// has none.
std::vector<std::string_view> splitReportLines(std::string_view text);

// Height of a picture whose panel shows `line_count` report lines, 900 + 40 per line; none when
// the picture's pixel count would not fit in 32 bits (more than 134,195 lines).
std::optional<std::uint32_t> pictureHeight(std::size_t line_count);

}  // namespace loopfinder
