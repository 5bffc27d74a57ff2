#include "report/graph/graph_drawing.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "report/graph/backward_walk.h"
#include "report/graph/loop_records.h"
#include "report/graph/node_captions.h"
#include "report/raster/shape_culling.h"
#include "report/raster/shape_spans.h"

namespace loopfinder {

// The graph area is drawn in passes: every edge, every node marker (a disc with its caption
// over it), then each loop's edges and markers in the loop colour, later loops over earlier
// ones. A loop-rich graph redraws the same markers thousands of times, so the passes are
// walked twice: forwards, to find the first caption that cannot be drawn (nothing after it is
// drawn), then backwards onto a front-to-back canvas, where whatever later shapes hide costs
// nothing (backward_walk.h).

std::optional<DrawingTools> makeDrawingTools(FT_Library library) {
    constexpr double kNodeRadius = 30.0;
    DrawingTools tools{
        .library = library, .text = makeTextRenderer(library), .disc = {}, .scratch = {}};
    if (!discSpans(library, kNodeRadius, tools.disc.spans)) {
        return std::nullopt;
    }
    indexCoverageRows(tools.disc);
    gridCoverage(tools.disc);
    return tools;
}

namespace {

// Each loop's markers, then its edges, in the loop colour, the last loop first.
void loopsUnder(BackwardWalk& walk, const NodeList& node_list, const NodePlaces& places,
                const LoopList& loops) {
    LoopRecords loop_records = makeLoopRecords(node_list, places, loops);
    std::vector<LoopRecord> records;
    for (std::size_t loop_index = loops.size(); loop_index-- > 0;) {
        const Color color = get_color(static_cast<std::uint32_t>(loops.size() - 1),
                                      static_cast<std::uint32_t>(loop_index));
        takeLoopRecords(loop_records, loops[loop_index], walk.marker_hidden, records);
        for (std::size_t k = records.size(); k-- > 0;) {
            markerUnder(walk, records[k].record, color, records[k].slot);
        }
        const Loop& path_list = loops[loop_index];
        std::uint32_t to = findPlace(places, path_list[path_list.size() - 1]);
        for (std::size_t k = path_list.size() - 1; k-- > 0;) {
            const std::uint32_t from = findPlace(places, path_list[k]);
            if (from != kNoIndex && to != kNoIndex) {
                loopEdgeUnder(walk, from, to, color);
            }
            to = from;
        }
    }
}

// The plain graph's edges, node record by node record.
void edgesUnder(BackwardWalk& walk, const NodeList& node_list, const NodePlaces& places) {
    // Every edge lies within the circle about the places' centre that reaches the farthest
    // place, grown by half a stroke and a pixel for the rounding of its corners. Once the canvas
    // is final all over that circle, the edges still to come are all hidden: a graph of a
    // million edges is done after the few thousand that fill the circle. The canvas changes
    // only when an edge is painted, so a look is worth taking again only after one was.
    const double edge_reach = places.reach + kEdgeWidth / 2.0 + 1.0;
    std::size_t painted_at_last_look = std::numeric_limits<std::size_t>::max();
    std::size_t record = 0;
    for (const auto& node : node_list) {
        if (record % 64 == 0 && walk.edges_painted != painted_at_last_look) {
            painted_at_last_look = walk.edges_painted;
            if (circleHidden(walk.canvas, places.centre_x, places.centre_y, edge_reach)) {
                break;
            }
        }
        const std::uint32_t from = recordPlace(places, record++);
        for (const NodeId neighbor_id : node.neighbors) {
            const std::uint32_t to = findPlace(places, neighbor_id);
            if (to != kNoIndex) {
                edgeUnder(walk, from, to);
            }
        }
    }
}

}  // namespace

std::optional<DrawError> drawGraphArea(DrawingTools& tools, CanvasBand& band,
                                       const NodeList& node_list, const NodePlaces& places,
                                       const LoopList& loops) {
    std::optional<FirstFailure> failure = findFirstFailure(tools.text, node_list, places);
    BackwardWalk walk = makeBackwardWalk(tools, node_list, places, !loops.empty());
    if (!failure && !node_list.empty()) {
        if (const std::optional<DigitGlyphs> digits = makeCaptionDigits(tools.text)) {
            useCaptionDigits(walk, *digits);
        }
    }
    // A failure falls among the first markers, so nothing of the loops is drawn then.
    if (!failure && !loops.empty()) {
        loopsUnder(walk, node_list, places, loops);
    }
    // The first markers are the node records in list order; with a failure, those up to the
    // failing one, its caption cut at the failing glyph.
    const std::size_t markers = failure ? failure->marker + 1 : node_list.size();
    for (std::size_t i = markers; i-- > 0;) {
        const bool failing = failure && i == failure->marker;
        markerUnder(walk, static_cast<std::uint32_t>(i), kBaseColor, kOutsideLoops,
                    failing ? failure->glyphs : std::numeric_limits<std::size_t>::max());
    }
    finishMarkers(walk);
    // Under the edges lie only more edges, in the base colour, and the background.
    narrowForEdges(walk, kBaseColor, kBackgroundColor);
    edgesUnder(walk, node_list, places);
    composeOnto(walk.canvas, kBackgroundColor, band);
    if (failure) {
        return std::move(failure->error);
    }
    return std::nullopt;
}

}  // namespace loopfinder
