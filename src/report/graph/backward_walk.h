#pragma once

// The backward walk: the shapes of the graph area in reverse drawing order, each painted under
// the ones already painted. What it finds hidden stays hidden, since the canvas only ever
// becomes more opaque: a stroke between two places, or an id's marker, found hidden once is
// skipped from then on without a look at the canvas.
//
// Its order, which its parts rest on and which its calls check (WalkPhase):
//   1. the loop shapes, later loops first: each loop's markers, then its edges (markerUnder
//      with a loop slot, loopEdgeUnder);
//   2. the plain markers, the last node record first (markerUnder outside the loops): the disc
//      coats held back (HeldDiscCoats) are safe because no loop shape comes after them, and
//      because no glyph of a plain caption reaches the disc pixels set apart;
//   3. the held coats, painted (finishMarkers), before anything else comes below them;
//   4. the narrowing of what may come below to the base colour and the background
//      (narrowForEdges), which is right only once nothing but edges is left;
//   5. the edges of the plain graph (edgeUnder).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "common/graph_types.h"
#include "report/graph/graph_drawing.h"
#include "report/graph/held_disc_coats.h"
#include "report/graph/node_captions.h"
#include "report/graph/place_pairs.h"
#include "report/graph/plain_caption.h"
#include "report/graph/shape_places.h"
#include "report/layout/node_layout.h"
#include "report/raster/color.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/open_pixels.h"
#include "report/text/text_draw.h"

namespace loopfinder {

inline constexpr std::uint32_t kEdgeWidth = 4;

enum class WalkPhase : std::uint8_t { kLoops, kPlainMarkers, kCoatsPainted, kEdges };

struct BackwardWalk {
    DrawingTools& tools;
    const NodeList& node_list;
    const NodePlaces& places;
    FrontToBackCanvas canvas;
    WalkPhase phase = WalkPhase::kLoops;
    // The digit glyphs of the captions, when every caption draws without a failure, and where
    // the captions laid out from them reach.
    std::optional<DigitGlyphs> caption_digits;
    CaptionGeometry caption_geometry;
    // The plain caption painted last, and the open pixels of each of its glyphs (null when not
    // remembered).
    PlainCaption plain_caption;
    std::vector<OpenPixels*> plain_caption_open;
    // Any other caption, laid out afresh; and by loop slot (LoopRecords), those of the ids that
    // loops redraw (one id, one place), laid out once.
    std::vector<PlacedGlyph> placed;
    std::vector<std::vector<PlacedGlyph>> loop_captions;
    std::vector<std::uint8_t> loop_caption_known;
    // One bit by id number: every shape of the id's marker is hidden, whatever its colour.
    PagedVector<std::uint64_t> marker_hidden;
    // By pair of places, the smaller first: the stroke between them is hidden; for each width.
    PlacePairs hidden_edges;
    PlacePairs hidden_loop_edges;
    // By pair of places, from and to: a loop has drawn the stroke once. Its open pixels are
    // remembered from its second painting on: a stroke met once is mostly a loop's closing edge.
    PlacePairs loop_edges_met;
    ShapeMemory shapes;
    HeldDiscCoats discs;
    std::size_t edges_painted = 0;
};

// An empty canvas over the graph area; `with_loops` when loops will redraw markers.
BackwardWalk makeBackwardWalk(DrawingTools& tools, const NodeList& node_list,
                              const NodePlaces& places, bool with_loops);

// Sets the digit glyphs that plain captions are laid out from.
void useCaptionDigits(BackwardWalk& walk, const DigitGlyphs& digits);

// A loop's edge from place `from` to place `to`.
void loopEdgeUnder(BackwardWalk& walk, std::uint32_t from, std::uint32_t to, Color color);

// The loop slot of a marker outside the loops.
inline constexpr std::uint32_t kOutsideLoops = kNoIndex;

// The marker of one node record: the first `glyph_limit` glyphs of its caption, last to first,
// then its disc; a loop's when `loop_slot` is its id's slot (LoopRecords). The markers of one id
// are the same shapes at the same place whatever their colour, so once all of them are hidden
// the id's markers cost nothing more.
void markerUnder(BackwardWalk& walk, std::uint32_t record, Color disc_color,
                 std::uint32_t loop_slot,
                 std::size_t glyph_limit = std::numeric_limits<std::size_t>::max());

// Paints the disc coats held back; to be called after the last marker outside the loops.
void finishMarkers(BackwardWalk& walk);

// From now on only the plain graph's edges, in `edge_color`, and the background come below.
void narrowForEdges(BackwardWalk& walk, Color edge_color, Color background);

// An edge of the plain graph between places a and b. Edges all share one colour, so their
// order among themselves does not matter; each is drawn from its end with the smaller pixel
// key, so that both directions give the same stroke.
void edgeUnder(BackwardWalk& walk, std::uint32_t a, std::uint32_t b);

}  // namespace loopfinder
