#include "report/graph/node_captions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "common/decimal_text.h"

namespace loopfinder {

std::optional<DrawError> layOutCaption(TextRenderer& text, NodeId id, PixelPoint pixel,
                                       std::vector<PlacedGlyph>& out) {
    char digits[kMaxDecimalDigits];
    const char* end = writeDecimal(digits, id);
    return layOutText(text, std::string_view(digits, end), pixel.x - kCaptionOffset,
                      pixel.y - kCaptionOffset, kCaptionSize, kPictureWidth, out);
}

void layOutCaption(const DigitGlyphs& glyphs, NodeId id, PixelPoint pixel,
                   std::vector<PlacedGlyph>& out) {
    char digits[kMaxDecimalDigits];
    const char* end = writeDecimal(digits, id);
    continueDigits(glyphs, std::string_view(digits, end), 0, captionLine(glyphs.square, pixel),
                   out);
}

std::optional<DigitGlyphs> makeCaptionDigits(TextRenderer& text) {
    return makeDigitGlyphs(text, kCaptionSize);
}

CaptionGeometry captionGeometry(const DigitGlyphs& digits) {
    float least = digits.advance[0];
    for (std::size_t previous = 0; previous < 10; ++previous) {
        for (std::size_t next = 0; next < 10; ++next) {
            least =
                std::min(least, digits.advance[previous] + digits.kerning[previous * 10 + next]);
        }
    }
    return CaptionGeometry{.square = digits.square, .grows_rightwards = least >= 0.0f};
}

std::optional<FirstFailure> findFirstFailure(TextRenderer& text, const NodeList& node_list,
                                             const NodePlaces& places) {
    // Only a glyph not yet in the cache (or the face itself) can fail. Every node record's
    // marker is drawn before any loop redraws one, with the same caption at the same place, so
    // a failure, if any, comes among those first markers; and once each digit has been laid
    // out in full, no further caption can fail.
    std::array<bool, 10> digit_done{};
    std::vector<PlacedGlyph> placed;
    for (std::size_t marker = 0; marker < node_list.size(); ++marker) {
        if (std::all_of(digit_done.begin(), digit_done.end(), [](bool done) { return done; })) {
            break;
        }
        char digits[kMaxDecimalDigits];
        const char* end = writeDecimal(digits, node_list[marker].id);
        const std::string_view caption(digits, end);
        if (std::all_of(caption.begin(), caption.end(),
                        [&](char digit) { return digit_done[digit - '0']; })) {
            continue;
        }
        placed.clear();
        const PixelPoint pixel = places.place_pixels[recordPlace(places, marker)];
        if (auto error = layOutCaption(text, node_list[marker].id, pixel, placed)) {
            return FirstFailure{marker, placed.size(), std::move(*error)};
        }
        if (placed.size() == caption.size()) {
            for (const char digit : caption) {
                digit_done[digit - '0'] = true;
            }
        }
    }
    return std::nullopt;
}

}  // namespace loopfinder
