#include "support/text_painting.h"

#include <vector>

namespace loopfinder {

std::optional<DrawError> drawText(TextRenderer& renderer, CanvasBand& band, std::string_view text,
                                  std::int64_t anchor_x, std::int64_t anchor_y, float size,
                                  Color color) {
    // A text none of whose rows lies in this band needs no glyph at all here, nor the face.
    if (textSizeUsable(size)) {
        const GlyphSquare square = glyphSquare(size);
        const std::int64_t top = anchor_y - square.headroom;
        if (top >= band.first_row + std::int64_t{band.rows} ||
            top + square.side <= band.first_row) {
            return std::nullopt;
        }
    }
    thread_local std::vector<PlacedGlyph> placed;
    placed.clear();
    std::optional<DrawError> failure =
        layOutText(renderer, text, anchor_x, anchor_y, size, band.width, placed);
    for (const PlacedGlyph& glyph : placed) {
        paintSpans(band, glyph.coverage->spans, glyph.left, glyph.top, color);
    }
    return failure;
}

}  // namespace loopfinder
