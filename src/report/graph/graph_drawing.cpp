#include "report/graph/graph_drawing.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

#include "common/decimal_text.h"
#include "report/layout/chart_mapping.h"
#include "report/layout/report_lines.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/shape_spans.h"

namespace loopfinder {

// The graph area is drawn in passes: every edge, every node marker (a disc with its caption
// over it), then each loop's edges and markers in the loop colour, later loops over earlier
// ones. A loop-rich graph redraws the same markers thousands of times, so the passes are
// walked twice: forwards, to find the first caption that cannot be drawn (nothing after it is
// drawn), then backwards onto a front-to-back canvas, where whatever later shapes hide costs
// nothing.

namespace {

constexpr std::uint32_t kEdgeWidth = 4;
constexpr std::uint32_t kLoopEdgeWidth = 5;
constexpr double kNodeRadius = 30.0;
constexpr float kCaptionSize = 40.0f;
constexpr PixelBox kGraphClip{0, 0, static_cast<std::int32_t>(kPictureWidth),
                              static_cast<std::int32_t>(kGraphAreaRows)};
// About 16 MB of spans.
constexpr std::size_t kLoopEdgeCacheSpans = std::size_t{1} << 20;

std::optional<PixelPoint> pixelOf(const NodePositions& node_positions, NodeId id) {
    const auto found = node_positions.find(id);
    if (found == node_positions.end()) {
        return std::nullopt;
    }
    return chartPixel(found->second);
}

// What both walks need to know about the graph.
struct GraphPlan {
    const NodeList& node_list;
    const NodePositions& node_positions;
    const LoopList& loops;
    // Every node record has a place: its id's, perhaps set by a later record.
    std::vector<PixelPoint> node_pixels;
    // The records of each id, so that a loop finds the records it redraws by its own length,
    // and the latest loopRecords call that took them, so that a loop takes them once.
    struct IdRecords {
        std::vector<std::uint32_t> records;
        std::size_t stamp = 0;
    };
    std::unordered_map<NodeId, IdRecords> records_by_id;
    std::size_t stamp = 0;
};

GraphPlan makeGraphPlan(const NodeList& node_list, const NodePositions& node_positions,
                        const LoopList& loops) {
    GraphPlan plan{node_list, node_positions, loops, {}, {}, 0};
    plan.node_pixels.reserve(node_list.size());
    for (const auto& node : node_list) {
        plan.node_pixels.push_back(*pixelOf(node_positions, node.id));
    }
    if (!loops.empty()) {
        for (std::size_t i = 0; i < node_list.size(); ++i) {
            plan.records_by_id[node_list[i].id].records.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return plan;
}

// The node records that loop `loop_index` redraws, in node-list order.
void loopRecords(GraphPlan& plan, std::size_t loop_index, std::vector<std::uint32_t>& out) {
    out.clear();
    const Loop& path_list = plan.loops[loop_index];
    const std::size_t stamp = ++plan.stamp;
    for (std::size_t k = 0; k < path_list.size(); ++k) {
        const auto found = plan.records_by_id.find(path_list[k]);
        if (found == plan.records_by_id.end() || found->second.stamp == stamp) {
            continue;
        }
        found->second.stamp = stamp;
        out.insert(out.end(), found->second.records.begin(), found->second.records.end());
    }
    std::sort(out.begin(), out.end());
}

Color loopColor(const GraphPlan& plan, std::size_t loop_index) {
    return get_color(static_cast<std::uint32_t>(plan.loops.size() - 1),
                     static_cast<std::uint32_t>(loop_index));
}

std::optional<DrawError> layOutCaption(DrawingTools& tools, NodeId id, PixelPoint pixel,
                                       std::vector<PlacedGlyph>& out) {
    char digits[kMaxDecimalDigits];
    const char* end = writeDecimal(digits, id);
    return layOutText(tools.text, std::string_view(digits, end), pixel.x - 10, pixel.y - 10,
                      kCaptionSize, kPictureWidth, out);
}

// Where the forward walk met the first caption that cannot be drawn: the marker's number in
// drawing order and how many of its glyphs come before the failing one.
struct FirstFailure {
    std::size_t marker = 0;
    std::size_t glyphs = 0;
    DrawError error;
};

std::optional<FirstFailure> findFirstFailure(DrawingTools& tools, GraphPlan& plan) {
    // Only a glyph not yet in the cache (or the face itself) can fail. Every node record's
    // marker is drawn before any loop redraws one, with the same caption at the same place, so
    // a failure, if any, comes among those first markers; and once each digit has been laid
    // out in full, no further caption can fail.
    std::array<bool, 10> digit_done{};
    std::vector<PlacedGlyph> placed;
    for (std::size_t marker = 0; marker < plan.node_list.size(); ++marker) {
        char digits[kMaxDecimalDigits];
        const char* end = writeDecimal(digits, plan.node_list[marker].id);
        const std::string_view caption(digits, end);
        if (std::all_of(caption.begin(), caption.end(),
                        [&](char digit) { return digit_done[digit - '0']; })) {
            continue;
        }
        placed.clear();
        if (auto error =
                layOutCaption(tools, plan.node_list[marker].id, plan.node_pixels[marker], placed)) {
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

// The backward walk: shapes in reverse drawing order, each under the ones already painted.
struct BackwardWalk {
    DrawingTools& tools;
    GraphPlan& plan;
    FrontToBackCanvas canvas;
    std::vector<PlacedGlyph> placed;
    // Captions of the ids that loops redraw (one id, one place).
    std::unordered_map<NodeId, std::vector<PlacedGlyph>> loop_captions;
    // Which rows may still show, for each disc and glyph at each place it has been painted:
    // nodes share pixels and loops redraw markers, so the same shape lands on the same place
    // over and over.
    struct ShapePlace {
        const Coverage* coverage;
        std::int64_t dx;
        std::int64_t dy;
        bool operator==(const ShapePlace&) const = default;
    };
    struct ShapePlaceHash {
        std::size_t operator()(const ShapePlace& key) const {
            return std::hash<const void*>()(key.coverage) ^
                   std::hash<std::int64_t>()(key.dx * 1000003 + key.dy);
        }
    };
    std::unordered_map<ShapePlace, OpenRows, ShapePlaceHash> open_rows;
};

// Beyond this many places, shapes are painted without memory of their hidden rows.
constexpr std::size_t kRememberedPlaces = 100000;

void shapeUnder(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx, std::int64_t dy,
                Color color) {
    const BackwardWalk::ShapePlace key{&coverage, dx, dy};
    auto found = walk.open_rows.find(key);
    if (found == walk.open_rows.end()) {
        if (walk.open_rows.size() >= kRememberedPlaces) {
            paintUnder(walk.canvas, coverage, dx, dy, color);
            return;
        }
        found = walk.open_rows.emplace(key, OpenRows{}).first;
    }
    paintUnderAgain(walk.canvas, coverage, dx, dy, color, found->second);
}

// Node pixels lie inside the graph area, so 16 bits per coordinate keep keys unique.
std::uint64_t pixelKey(PixelPoint pixel) {
    return (std::uint64_t{static_cast<std::uint16_t>(pixel.x)} << 16) |
           std::uint64_t{static_cast<std::uint16_t>(pixel.y)};
}

PixelPoint edgeEnd(std::uint64_t key) {
    return PixelPoint{static_cast<std::int32_t>((key >> 16) & 0xFFFF),
                      static_cast<std::int32_t>(key & 0xFFFF)};
}

// The same for both directions: a stroke's corners do not depend on which way it runs.
std::uint64_t undirectedEdgeKey(PixelPoint a, PixelPoint b) {
    const std::uint64_t first = pixelKey(a);
    const std::uint64_t second = pixelKey(b);
    return first < second ? (first << 32) | second : (second << 32) | first;
}

void strokeUnder(BackwardWalk& walk, PixelPoint a, PixelPoint b, std::uint32_t width, Color color,
                 std::uint32_t times) {
    Coverage& stroke = walk.tools.scratch;
    stroke.spans.clear();
    // Four points inside the picture, which FreeType always accepts.
    strokeSpans(walk.tools.library, a, b, width, kGraphClip, stroke.spans);
    indexCoverageRows(stroke);
    paintUnder(walk.canvas, stroke, 0, 0, color, times);
}

void loopEdgeUnder(BackwardWalk& walk, PixelPoint a, PixelPoint b, Color color) {
    const std::uint64_t key = (pixelKey(a) << 32) | pixelKey(b);
    LoopEdgeCache& cache = walk.tools.loop_edges;
    if (const auto found = cache.edges_by_ends.find(key); found != cache.edges_by_ends.end()) {
        paintUnderAgain(walk.canvas, found->second.coverage, 0, 0, color, found->second.open);
        return;
    }
    Coverage& stroke = walk.tools.scratch;
    stroke.spans.clear();
    strokeSpans(walk.tools.library, a, b, kLoopEdgeWidth, kGraphClip, stroke.spans);
    indexCoverageRows(stroke);
    paintUnder(walk.canvas, stroke, 0, 0, color);
    if (cache.met_once.insert(key).second) {
        return;
    }
    if (cache.spans_held + stroke.spans.size() <= kLoopEdgeCacheSpans) {
        cache.spans_held += stroke.spans.size();
        cache.edges_by_ends.emplace(key, LoopEdgeCache::Edge{stroke, {}});
    }
}

// The marker of one node record: the first `glyph_limit` glyphs of its caption, last to first,
// then its disc.
void markerUnder(BackwardWalk& walk, std::uint32_t record, Color disc_color, bool in_loop,
                 std::size_t glyph_limit = std::numeric_limits<std::size_t>::max()) {
    const NodeId id = walk.plan.node_list[record].id;
    const PixelPoint pixel = walk.plan.node_pixels[record];
    const std::vector<PlacedGlyph>* glyphs = &walk.placed;
    if (in_loop) {
        auto [found, fresh] = walk.loop_captions.try_emplace(id);
        if (fresh) {
            layOutCaption(walk.tools, id, pixel, found->second);
        }
        glyphs = &found->second;
    } else {
        walk.placed.clear();
        layOutCaption(walk.tools, id, pixel, walk.placed);
    }
    for (std::size_t k = std::min(glyphs->size(), glyph_limit); k-- > 0;) {
        const PlacedGlyph& glyph = (*glyphs)[k];
        shapeUnder(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor);
    }
    shapeUnder(walk, walk.tools.disc, pixel.x, pixel.y, disc_color);
}

}  // namespace

std::optional<DrawingTools> makeDrawingTools(FT_Library library) {
    DrawingTools tools{library, makeTextRenderer(library), {}, {}, {}};
    if (!discSpans(library, kNodeRadius, tools.disc.spans)) {
        return std::nullopt;
    }
    indexCoverageRows(tools.disc);
    return tools;
}

std::optional<DrawError> drawGraphArea(DrawingTools& tools, CanvasBand& band,
                                       const NodeList& node_list,
                                       const NodePositions& node_positions, const LoopList& loops) {
    GraphPlan plan = makeGraphPlan(node_list, node_positions, loops);
    // What was hidden belongs to an earlier picture.
    for (auto& [key, edge] : tools.loop_edges.edges_by_ends) {
        edge.open = OpenRows{};
    }
    std::optional<FirstFailure> failure = findFirstFailure(tools, plan);

    BackwardWalk walk{tools, plan, makeFrontToBackCanvas(kPictureWidth, kGraphAreaRows),
                      {},    {},   {}};

    // A failure falls among the first markers, so nothing of the loops is drawn then.
    std::vector<std::uint32_t> records;
    for (std::size_t loop_index = failure ? 0 : loops.size(); loop_index-- > 0;) {
        const Color color = loopColor(plan, loop_index);
        loopRecords(plan, loop_index, records);
        for (std::size_t k = records.size(); k-- > 0;) {
            markerUnder(walk, records[k], color, true);
        }
        const Loop& path_list = loops[loop_index];
        std::optional<PixelPoint> to = pixelOf(node_positions, path_list[path_list.size() - 1]);
        for (std::size_t k = path_list.size() - 1; k-- > 0;) {
            const std::optional<PixelPoint> from = pixelOf(node_positions, path_list[k]);
            if (from && to) {
                loopEdgeUnder(walk, *from, *to, color);
            }
            to = from;
        }
    }
    // The first markers are the node records in list order; with a failure, those up to the
    // failing one, its caption cut at the failing glyph.
    const std::size_t markers = failure ? failure->marker + 1 : node_list.size();
    for (std::size_t i = markers; i-- > 0;) {
        const bool failing = failure && i == failure->marker;
        markerUnder(walk, static_cast<std::uint32_t>(i), kBaseColor, false,
                    failing ? failure->glyphs : std::numeric_limits<std::size_t>::max());
    }
    // The edges all share one colour and come before everything else, so their order among
    // themselves does not matter: an edge listed by both its ends, or listed twice, is painted
    // once, that many times over.
    std::unordered_map<std::uint64_t, std::uint32_t> edge_counts;
    for (std::size_t i = 0; i < node_list.size(); ++i) {
        for (const NodeId neighbor_id : node_list[i].neighbors) {
            if (const auto target = pixelOf(node_positions, neighbor_id)) {
                ++edge_counts[undirectedEdgeKey(plan.node_pixels[i], *target)];
            }
        }
    }
    for (const auto& [key, times] : edge_counts) {
        strokeUnder(walk, edgeEnd(key >> 32), edgeEnd(key), kEdgeWidth, kBaseColor, times);
    }

    composeOnto(walk.canvas, kBackgroundColor, band);
    if (failure) {
        return std::move(failure->error);
    }
    return std::nullopt;
}

}  // namespace loopfinder
