#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/graph_types.h"
#include "report/graph/graph_drawing.h"
#include "report/graph/node_captions.h"
#include "report/graph/shape_places.h"
#include "report/layout/node_layout.h"
#include "report/raster/color.h"
#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/open_pixels.h"
#include "report/text/text_draw.h"

namespace loopfinder {

inline constexpr std::uint32_t kEdgeWidth = 4;

// The backward walk: shapes in reverse drawing order, each under the ones already painted.
// What it finds hidden stays hidden, since the canvas only ever becomes more opaque: a stroke
// between two places, or an id's marker, found hidden once is skipped from then on without a
// look at the canvas.
struct BackwardWalk {
    DrawingTools& tools;
    const NodeList& node_list;
    const NodePlaces& places;
    FrontToBackCanvas canvas;
    std::vector<PlacedGlyph> placed;
    // The digit glyphs of the captions, when every caption draws without a failure.
    std::optional<DigitGlyphs> caption_digits;
    // The caption painted last outside the loops, laid out from caption_digits: the markers at
    // one place come one after the other and their ids mostly share all but the last digits,
    // so the next caption there lays out and looks up only the digits after those it shares.
    struct LastCaption {
        std::uint32_t place = kNoIndex;
        NodeId id = 0;
        std::string digits;
        std::vector<float> pens;          // by digit: where it leaves the pen
        std::vector<PlacedGlyph> glyphs;  // one for each digit, up to a cut at the edge
        std::vector<OpenPixels*> open;    // by glyph; null when not remembered
    };
    LastCaption last_caption;
    // Captions of the ids that loops redraw (one id, one place), by id number.
    std::vector<std::vector<PlacedGlyph>> loop_captions;
    std::vector<std::uint8_t> loop_caption_known;
    // By id number: every shape of the id's marker is hidden, whatever its colour.
    std::vector<std::uint8_t> marker_hidden;
    // By pair of places: the stroke between them is hidden; one set of bits for each width.
    std::vector<std::uint64_t> hidden_edges;
    std::vector<std::uint64_t> hidden_loop_edges;
    // Which pixels may still show, for each disc and glyph at each place it has been painted:
    // nodes share pixels and loops redraw markers, so the same shape lands on the same place
    // over and over.
    ShapePlaces open_pixels;
    // The places met last, by hash, to spare most look-ups in the map.
    struct RecentPlace {
        ShapePlace key{nullptr, 0, 0};
        OpenPixels* open = nullptr;
    };
    std::vector<RecentPlace> recent_places;
    // How many open pixels the shapes above were given when first painted, which bounds what
    // they hold.
    std::size_t open_pixels_gathered = 0;
    // The same for the node disc, by place. Outside the loops, a disc's open pixels that no
    // caption at its place can reach are kept apart, in disc_clear_pixels: while the markers
    // at one place come one after the other, nothing but their discs lands on those pixels,
    // so their coats are counted in pending_disc and painted at once when the walk moves on.
    std::vector<OpenPixels> disc_open_pixels;
    std::vector<OpenPixels> disc_clear_pixels;
    struct PendingDisc {
        std::uint32_t place = kNoIndex;
        std::uint32_t layers = 0;
        Color color;
    };
    PendingDisc pending_disc;
    // Where captions from caption_digits can reach.
    CaptionGeometry caption_geometry;
    std::size_t edges_painted = 0;
};

// An empty canvas over the graph area; `with_loops` when loops will redraw markers.
BackwardWalk makeBackwardWalk(DrawingTools& tools, const NodeList& node_list,
                              const NodePlaces& places, bool with_loops);

// Sets the digit glyphs that plain captions are laid out from.
void useCaptionDigits(BackwardWalk& walk, const DigitGlyphs& digits);

// Paints the disc coats held back; to be called after the last marker outside the loops.
void finishMarkers(BackwardWalk& walk);

// An edge of the plain graph between places a and b. Edges all share one colour and come
// before everything else, so their order among themselves does not matter; each is drawn from
// its end with the smaller pixel key, so that both directions give the same stroke.
void edgeUnder(BackwardWalk& walk, std::uint32_t a, std::uint32_t b);

// A loop's edge from place `from` to place `to`.
void loopEdgeUnder(BackwardWalk& walk, std::uint32_t from, std::uint32_t to, Color color);

// The marker of one node record: the first `glyph_limit` glyphs of its caption, last to first,
// then its disc. The markers of one id are the same shapes at the same place whatever their
// colour, so once all of them are hidden the id's markers cost nothing more.
void markerUnder(BackwardWalk& walk, std::uint32_t record, Color disc_color, bool in_loop,
                 std::size_t glyph_limit = std::numeric_limits<std::size_t>::max());

}  // namespace loopfinder
