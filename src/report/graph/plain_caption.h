#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/graph_types.h"
#include "common/id_index.h"
#include "report/raster/pixel_point.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// The caption of the marker painted last outside the loops, laid out from the digit glyphs.
// The markers at one place come one after the other and their ids mostly share all but the
// last digits, so the next caption there lays out only the digits after those it shares, its
// text mostly counted down in place.
struct PlainCaption {
    std::uint32_t place = kNoIndex;
    NodeId id = 0;
    std::string digits;
    std::vector<float> pens;          // by digit: where it leaves the pen
    std::vector<PlacedGlyph> glyphs;  // one for each digit, up to a cut at the picture's edge
};

// Makes caption.digits the decimal text of `id`; how many of its first digits it shares with
// the text it held, when `same_place` (none otherwise).
std::size_t takeDigits(PlainCaption& caption, NodeId id, bool same_place);

// Lays out the caption of `id` at `place`, whose pixel is `pixel`, from `digits`: the glyphs it
// shares with the caption before it there are kept, and their number returned.
std::size_t layOutPlainCaption(PlainCaption& caption, const DigitGlyphs& digits, NodeId id,
                               std::uint32_t place, PixelPoint pixel);

}  // namespace loopfinder
