#pragma once

// Test support: a whole text of digits laid out from the digit glyphs, which the program only
// ever does piece by piece (continueDigits), to be checked against layOutText.

#include <cstdint>
#include <string_view>
#include <vector>

#include "report/text/text_draw.h"

namespace loopfinder {

// Does what layOutText does for a text of ASCII digits only.
inline void layOutDigits(const DigitGlyphs& glyphs, std::string_view digits, std::int64_t anchor_x,
                         std::int64_t anchor_y, std::int64_t right_limit,
                         std::vector<PlacedGlyph>& out) {
    continueDigits(glyphs, digits, 0, startLine(anchor_x, anchor_y, glyphs.square, right_limit),
                   out);
}

}  // namespace loopfinder
