#include "report/graph/plain_caption.h"

#include <algorithm>
#include <string_view>

#include "common/decimal_text.h"
#include "common/invariant.h"
#include "report/graph/node_captions.h"

namespace loopfinder {

// The walk meets ids in falling order, mostly one less than the last.
std::size_t takeDigits(PlainCaption& caption, NodeId id, bool same_place) {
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
    char text[kMaxDecimalDigits];
    const std::string_view fresh(text, writeDecimal(text, id));
    std::size_t shared = 0;
    if (same_place) {
        const std::size_t most = std::min(fresh.size(), digits.size());
        while (shared < most && fresh[shared] == digits[shared]) {
            ++shared;
        }
    }
    digits.assign(fresh);
    caption.id = id;
    return shared;
}

std::size_t layOutPlainCaption(PlainCaption& caption, const DigitGlyphs& digits, NodeId id,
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
