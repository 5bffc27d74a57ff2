#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "common/graph_types.h"
#include "report/draw_error.h"
#include "report/layout/node_layout.h"
#include "report/raster/pixel_point.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// Lays out the caption of the node marker at `pixel`: its id in decimal.
std::optional<DrawError> layOutCaption(TextRenderer& text, NodeId id, PixelPoint pixel,
                                       std::vector<PlacedGlyph>& out);

// The same from the digit glyphs of the caption size, which makeCaptionDigits gives once the
// captions are known to draw without a failure.
void layOutCaption(const DigitGlyphs& digits, NodeId id, PixelPoint pixel,
                   std::vector<PlacedGlyph>& out);
std::optional<DigitGlyphs> makeCaptionDigits(TextRenderer& text);

// Where the passes meet the first caption that cannot be drawn: the marker's number in
// drawing order and how many of its glyphs come before the failing one.
struct FirstFailure {
    std::size_t marker = 0;
    std::size_t glyphs = 0;
    DrawError error;
};

// Walks the markers forwards up to the first caption that cannot be drawn, if any: nothing
// after it is drawn.
std::optional<FirstFailure> findFirstFailure(TextRenderer& text, const NodeList& node_list,
                                             const NodePlaces& places);

}  // namespace loopfinder
