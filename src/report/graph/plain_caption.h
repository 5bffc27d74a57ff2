#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/graph_types.h"
#include "common/id_index.h"
#include "report/graph/node_captions.h"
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

// takeDigits for an id written afresh.
std::size_t takeFreshDigits(PlainCaption& caption, NodeId id, bool same_place);

// Makes caption.digits the decimal text of `id`; how many of its first digits it shares with
// the text it held, when `same_place` (none otherwise). The walk meets ids in falling order,
// mostly one less than the last.
inline std::size_t takeDigits(PlainCaption& caption, NodeId id, bool same_place) {
    std::string& digits = caption.digits;
    if (same_place && id != 0 && id + 1 == caption.id) {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '0') {
            --at;
        }
        // Digit at - 1 counts down and the zeros after it become nines, unless the text is a
        // power of ten, which loses a digit: that is left to the full way.
        if (at > 0 && !(at == 1 && digits[0] == '1' && digits.size() > 1)) {
            --digits[at - 1];
            std::fill(digits.begin() + static_cast<std::ptrdiff_t>(at), digits.end(), '9');
            caption.id = id;
            return at - 1;
        }
    }
    return takeFreshDigits(caption, id, same_place);
}

// Lays out the caption of `id` at `place`, whose pixel is `pixel`, from `digits`: the glyphs it
// shares with the caption before it there are kept, and their number returned.
inline std::size_t layOutPlainCaption(PlainCaption& caption, const DigitGlyphs& digits, NodeId id,
                                      std::uint32_t place, PixelPoint pixel) {
    const std::size_t shared = takeDigits(caption, id, caption.place == place);
    caption.place = place;
    // A caption cut at the picture's edge within the shared digits is cut there again.
    const std::size_t kept = std::min(shared, caption.glyphs.size());
    caption.glyphs.resize(kept);
    if (kept == shared) {
        // Every digit laid out left a pen, so the shared ones left theirs.
        caption.pens.resize(shared);
        GlyphLine line = captionLine(digits.square, pixel);
        if (shared > 0) {
            line.pen = caption.pens.back();
        }
        continueDigits(digits, caption.digits, shared, line, caption.glyphs, &caption.pens);
    }
    return kept;
}

}  // namespace loopfinder
