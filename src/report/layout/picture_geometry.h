#pragma once

// Where things go in the picture: the graph area on top, the report panel below it, one line of
// the report after the other. Every row and column count of the picture's layout is here.

#include <cstdint>

namespace loopfinder {

inline constexpr std::uint32_t kPictureWidth = 800;
inline constexpr std::uint32_t kGraphAreaRows = 800;

// Report line k steps kReportLineHeight rows below line k - 1; line 0's step starts where the
// graph area ends. A line's text is kReportTextSize pixels high, anchored at column
// kReportTextLeft and kReportTextAnchor rows into its step, which puts its glyph squares 25 rows
// into the step, 30 rows high.
inline constexpr std::uint32_t kReportLineHeight = 40;
inline constexpr std::int64_t kReportTextLeft = 20;
inline constexpr std::int64_t kReportTextAnchor = 30;
inline constexpr float kReportTextSize = 30.0f;

// Each line is drawn in a band of its own, kReportBandRows rows from kReportBandOffset rows into
// its step, which its glyph squares stay inside. The bands follow each other without a gap or an
// overlap, so that the panel is written a band at a time, each row once.
inline constexpr std::int64_t kReportBandOffset = 20;
inline constexpr std::uint32_t kReportBandRows = kReportLineHeight;

// A picture of n report lines is kGraphAreaRows + kReportPanelBaseRows + n × kReportLineHeight
// rows high; the last line's band ends inside it.
inline constexpr std::uint32_t kReportPanelBaseRows = 100;
static_assert(kReportBandOffset >= 0 && kReportBandOffset <= kReportPanelBaseRows,
              "the first band starts below the graph area, the last ends inside the picture");

}  // namespace loopfinder
