#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/graph_types.h"
#include "common/id_index.h"
#include "common/invariant.h"
#include "report/graph/node_captions.h"
#include "report/raster/color.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/open_pixels.h"
#include "report/raster/pixel_point.h"

namespace loopfinder {

// The node disc's open pixels at each place, and the coats held back on some of them. Outside
// the loops, the markers at one place come one after the other, and nothing but their discs
// lands on the disc's pixels that no caption there can reach: those are set apart, as the
// place's clear pixels, and the coats of a run of markers there are counted rather than painted,
// then painted at once (repaintOpenPixels) when the run ends. Right only because every loop
// shape is painted before the first plain marker and the held coats before anything else comes
// below them (see backward_walk.h).
struct HeldDiscCoats {
    std::vector<OpenPixels> reached;  // by place: the disc's open pixels a caption may reach
    std::vector<OpenPixels> clear;    // by place: those no caption reaches, once set apart
    std::uint32_t place = kNoIndex;   // where coats are held, when `layers` > 0
    std::uint32_t layers = 0;
    Color color;
};

HeldDiscCoats makeHeldDiscCoats(std::size_t places);

// Moves the open pixels of the disc at `place` (its pixel `pixel`) that no caption there can
// reach to its clear pixels; for captions that grow rightwards.
void setClearPixels(HeldDiscCoats& coats, std::uint32_t place, PixelPoint pixel,
                    const CaptionGeometry& geometry);

// Whether coats are held that a marker at `place` in `color` cannot join.
inline bool holdsOthers(const HeldDiscCoats& coats, std::uint32_t place, Color color) {
    return coats.layers > 0 && (coats.place != place || !(coats.color == color));
}

// Holds back one coat of `color` on the clear pixels of `place`, if it has any left open;
// whether it did. Coats held elsewhere or in another colour must have been painted.
inline bool holdCoat(HeldDiscCoats& coats, std::uint32_t place, Color color) {
    LOOPFINDER_ASSERT(!holdsOthers(coats, place, color));
    if (coats.clear[place].pixels.empty()) {
        return false;
    }
    coats.place = place;
    coats.color = color;
    ++coats.layers;
    return true;
}

// Paints the coats held back, if any, and holds none.
void paintHeldCoats(HeldDiscCoats& coats, FrontToBackCanvas& canvas);

}  // namespace loopfinder
