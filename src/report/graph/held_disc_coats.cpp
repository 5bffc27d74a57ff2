/*
 * Splits a disc's open pixels at a place into those a caption may cover and those none can, then
 * paints the coats counted on the latter in one go; `reached` must be filled before the split.
 */
#include "report/graph/held_disc_coats.h"

#include <algorithm>

#include "common/invariant.h"

namespace loopfinder {

HeldDiscCoats makeHeldDiscCoats(std::size_t places) {
    // Filled after construction: an aggregate's initialisers that allocate one after the other
    // are what g++ 12 can destroy twice when one fails (doc/architecture.md).
    HeldDiscCoats coats;
    coats.reached.resize(places);
    coats.clear.resize(places);
    return coats;
}

void setClearPixels(HeldDiscCoats& coats, std::uint32_t place, PixelPoint pixel,
                    const CaptionGeometry& geometry) {
    LOOPFINDER_ASSERT(geometry.grows_rightwards && coats.reached[place].known);
    std::vector<std::uint32_t>& open = coats.reached[place].pixels;
    OpenPixels& clear = coats.clear[place];
    clear.known = true;
    const auto reached = [&](std::uint32_t entry) {
        return captionMayReach(geometry, pixel, openPixelRow(entry), openPixelColumn(entry));
    };
    // The order within each part is not kept. The tail is copied to `clear` before the erase,
    // which invalidates `split`.
    const auto split = std::partition(open.begin(), open.end(), reached);
    clear.pixels.assign(split, open.end());
    open.erase(split, open.end());
}

void paintHeldCoats(HeldDiscCoats& coats, FrontToBackCanvas& canvas) {
    // With no layers held, `place` may be kNoIndex, which must not index `clear`.
    if (coats.layers > 0) {
        repaintOpenPixels(canvas, coats.color, coats.layers, coats.clear[coats.place]);
    }
    coats.place = kNoIndex;
    coats.layers = 0;
    coats.color = {};
}

}  // namespace loopfinder
