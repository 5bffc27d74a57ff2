#include "report/graph/graph_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "common/decimal_text.h"
#include "report/layout/chart_mapping.h"
#include "report/layout/report_lines.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/shape_culling.h"
#include "report/raster/shape_spans.h"

namespace loopfinder {

// The graph area is drawn in passes: every edge, every node marker (a disc with its caption
// over it), then each loop's edges and markers in the loop colour, later loops over earlier
// ones. A loop-rich graph redraws the same markers thousands of times, so the passes are
// walked twice: forwards, to find the first caption that cannot be drawn (nothing after it is
// drawn), then backwards onto a front-to-back canvas, where whatever later shapes hide costs
// nothing. What the backward walk finds hidden stays hidden, since the canvas only ever becomes
// more opaque: a stroke between two places, or an id's marker, found hidden once is skipped
// from then on without a look at the canvas.

namespace {

constexpr std::uint32_t kEdgeWidth = 4;
constexpr std::uint32_t kLoopEdgeWidth = 5;
constexpr double kNodeRadius = 30.0;
constexpr float kCaptionSize = 40.0f;
constexpr PixelBox kGraphClip{0, 0, static_cast<std::int32_t>(kPictureWidth),
                              static_cast<std::int32_t>(kGraphAreaRows)};
// About 16 MB of spans.
constexpr std::size_t kLoopEdgeCacheSpans = std::size_t{1} << 20;
// Up to this many places, one bit per pair of places remembers the strokes found hidden (2 MB).
constexpr std::size_t kPlacesForHiddenPairs = 4096;

// What both walks need to know about the graph, and for the loops the records of each id
// number: records[first_record[n] .. first_record[n + 1]), and the latest loopRecords call that
// took them, so that a loop takes them once.
struct GraphPlan {
    const NodeList& node_list;
    const NodePlaces& places;
    const LoopList& loops;
    std::vector<std::uint32_t> first_record;
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> taken_by;
    std::size_t stamp = 0;
};

// Node pixels lie inside the graph area, so 16 bits per coordinate keep keys unique.
std::uint64_t pixelKey(PixelPoint pixel) {
    return (std::uint64_t{static_cast<std::uint16_t>(pixel.x)} << 16) |
           std::uint64_t{static_cast<std::uint16_t>(pixel.y)};
}

GraphPlan makeGraphPlan(const NodeList& node_list, const NodePlaces& places,
                        const LoopList& loops) {
    GraphPlan plan{node_list, places, loops, {}, {}, {}, 0};
    if (!loops.empty()) {
        const std::size_t numbers = places.ids.count;
        plan.first_record.assign(numbers + 1, 0);
        for (const std::uint32_t number : places.record_number) {
            ++plan.first_record[number + 1];
        }
        for (std::size_t number = 0; number < numbers; ++number) {
            plan.first_record[number + 1] += plan.first_record[number];
        }
        plan.records.resize(node_list.size());
        std::vector<std::uint32_t> filled(plan.first_record.begin(), plan.first_record.end() - 1);
        for (std::size_t record = 0; record < node_list.size(); ++record) {
            plan.records[filled[places.record_number[record]]++] =
                static_cast<std::uint32_t>(record);
        }
        plan.taken_by.assign(numbers, 0);
    }
    return plan;
}

PixelPoint recordPixel(const GraphPlan& plan, std::size_t record) {
    return plan.places.place_pixels[recordPlace(plan.places, record)];
}

// The node records that loop `loop_index` redraws, in node-list order, leaving out those of
// the ids whose marker is hidden already.
void loopRecords(GraphPlan& plan, std::size_t loop_index,
                 const std::vector<std::uint8_t>& marker_hidden, std::vector<std::uint32_t>& out) {
    out.clear();
    const Loop& path_list = plan.loops[loop_index];
    const std::size_t stamp = ++plan.stamp;
    for (std::size_t k = 0; k < path_list.size(); ++k) {
        const std::uint32_t number = findId(plan.places.ids, path_list[k]);
        if (number == kNoIndex || plan.taken_by[number] == stamp || marker_hidden[number]) {
            continue;
        }
        plan.taken_by[number] = stamp;
        out.insert(out.end(), plan.records.begin() + plan.first_record[number],
                   plan.records.begin() + plan.first_record[number + 1]);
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
        if (std::all_of(digit_done.begin(), digit_done.end(), [](bool done) { return done; })) {
            break;
        }
        char digits[kMaxDecimalDigits];
        const char* end = writeDecimal(digits, plan.node_list[marker].id);
        const std::string_view caption(digits, end);
        if (std::all_of(caption.begin(), caption.end(),
                        [&](char digit) { return digit_done[digit - '0']; })) {
            continue;
        }
        placed.clear();
        if (auto error = layOutCaption(tools, plan.node_list[marker].id, recordPixel(plan, marker),
                                       placed)) {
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
    // Captions of the ids that loops redraw (one id, one place), by id number.
    std::vector<std::vector<PlacedGlyph>> loop_captions;
    std::vector<std::uint8_t> loop_caption_known;
    // By id number: every shape of the id's marker is hidden, whatever its colour.
    std::vector<std::uint8_t> marker_hidden;
    // By pair of places: the stroke between them is hidden; one set of bits for each width.
    std::vector<std::uint64_t> hidden_edges;
    std::vector<std::uint64_t> hidden_loop_edges;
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
    // The same for the node disc, by place.
    std::vector<OpenRows> disc_open_rows;
    std::size_t edges_painted = 0;
};

BackwardWalk makeBackwardWalk(DrawingTools& tools, GraphPlan& plan) {
    BackwardWalk walk{
        tools, plan, makeFrontToBackCanvas(kPictureWidth, kGraphAreaRows), {}, {}, {}, {}, {}, {},
        {},    {}};
    const std::size_t numbers = plan.places.ids.count;
    walk.marker_hidden.assign(numbers, 0);
    walk.disc_open_rows.resize(plan.places.place_pixels.size());
    if (!plan.loops.empty()) {
        walk.loop_captions.resize(numbers);
        walk.loop_caption_known.assign(numbers, 0);
    }
    const std::size_t places = plan.places.place_pixels.size();
    if (places <= kPlacesForHiddenPairs) {
        walk.hidden_edges.assign((places * places + 63) / 64, 0);
        walk.hidden_loop_edges.assign(walk.hidden_edges.size(), 0);
    }
    return walk;
}

// Beyond this many places, shapes are painted without memory of their hidden rows.
constexpr std::size_t kRememberedPlaces = 100000;

// Paints a glyph or disc under the canvas by the rows of it that may still show, `open`; true
// when it is hidden for good. Only a shape met for the first time is judged by the final tiles:
// after that, its open rows say more.
bool shapeUnderAgain(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx, std::int64_t dy,
                     Color color, OpenRows& open) {
    if (!open.known && coverageHidden(walk.canvas, coverage, dx, dy)) {
        open.known = true;
        open.rows.clear();
        return true;
    }
    paintUnderAgain(walk.canvas, coverage, dx, dy, color, open);
    return open.rows.empty();
}

bool shapeUnder(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx, std::int64_t dy,
                Color color) {
    const BackwardWalk::ShapePlace key{&coverage, dx, dy};
    auto found = walk.open_rows.find(key);
    if (found == walk.open_rows.end()) {
        if (walk.open_rows.size() >= kRememberedPlaces) {
            if (coverageHidden(walk.canvas, coverage, dx, dy)) {
                return true;
            }
            paintUnder(walk.canvas, coverage, dx, dy, color);
            return false;
        }
        found = walk.open_rows.emplace(key, OpenRows{}).first;
    }
    return shapeUnderAgain(walk, coverage, dx, dy, color, found->second);
}

// Whether the stroke between places a and b is known to be hidden, by the bits `hidden`;
// otherwise whether the canvas shows it hidden now, which the bits then remember.
bool strokeHidden(BackwardWalk& walk, std::vector<std::uint64_t>& hidden, std::uint32_t a,
                  std::uint32_t b, std::uint32_t width) {
    const std::size_t places = walk.plan.places.place_pixels.size();
    const std::size_t pair = std::size_t{std::min(a, b)} * places + std::max(a, b);
    if (!hidden.empty() && (hidden[pair >> 6] >> (pair & 63) & 1) != 0) {
        return true;
    }
    if (!quadHidden(walk.canvas, strokeCorners(walk.plan.places.place_pixels[a],
                                               walk.plan.places.place_pixels[b], width))) {
        return false;
    }
    if (!hidden.empty()) {
        hidden[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    }
    return true;
}

// An edge of the plain graph. Edges all share one colour and come before everything else, so
// their order among themselves does not matter; each is drawn from its end with the smaller
// pixel key, so that both directions give the same stroke.
void edgeUnder(BackwardWalk& walk, std::uint32_t a, std::uint32_t b) {
    // Ends on one pixel draw nothing.
    if (a == b || strokeHidden(walk, walk.hidden_edges, a, b, kEdgeWidth)) {
        return;
    }
    PixelPoint from = walk.plan.places.place_pixels[a];
    PixelPoint to = walk.plan.places.place_pixels[b];
    if (pixelKey(to) < pixelKey(from)) {
        std::swap(from, to);
    }
    Coverage& stroke = walk.tools.scratch;
    stroke.spans.clear();
    // Four points inside the picture, which FreeType always accepts.
    strokeSpans(walk.tools.library, from, to, kEdgeWidth, kGraphClip, stroke.spans);
    indexCoverageRows(stroke);
    paintUnder(walk.canvas, stroke, 0, 0, kBaseColor);
    ++walk.edges_painted;
}

void loopEdgeUnder(BackwardWalk& walk, std::uint32_t from, std::uint32_t to, Color color) {
    if (from == to || strokeHidden(walk, walk.hidden_loop_edges, from, to, kLoopEdgeWidth)) {
        return;
    }
    const PixelPoint a = walk.plan.places.place_pixels[from];
    const PixelPoint b = walk.plan.places.place_pixels[to];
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
// then its disc. The markers of one id are the same shapes at the same place whatever their
// colour, so once all of them are hidden the id's markers cost nothing more.
void markerUnder(BackwardWalk& walk, std::uint32_t record, Color disc_color, bool in_loop,
                 std::size_t glyph_limit = std::numeric_limits<std::size_t>::max()) {
    const std::uint32_t number = walk.plan.places.record_number[record];
    if (walk.marker_hidden[number] != 0) {
        return;
    }
    const NodeId id = walk.plan.node_list[record].id;
    const PixelPoint pixel = recordPixel(walk.plan, record);
    const std::vector<PlacedGlyph>* glyphs = &walk.placed;
    if (in_loop) {
        if (walk.loop_caption_known[number] == 0) {
            layOutCaption(walk.tools, id, pixel, walk.loop_captions[number]);
            walk.loop_caption_known[number] = 1;
        }
        glyphs = &walk.loop_captions[number];
    } else {
        walk.placed.clear();
        layOutCaption(walk.tools, id, pixel, walk.placed);
    }
    bool hidden = true;
    for (std::size_t k = std::min(glyphs->size(), glyph_limit); k-- > 0;) {
        const PlacedGlyph& glyph = (*glyphs)[k];
        hidden = shapeUnder(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor) && hidden;
    }
    hidden = shapeUnderAgain(walk, walk.tools.disc, pixel.x, pixel.y, disc_color,
                             walk.disc_open_rows[walk.plan.places.place_of_number[number]]) &&
             hidden;
    if (hidden && glyph_limit == std::numeric_limits<std::size_t>::max()) {
        walk.marker_hidden[number] = 1;
    }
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
                                       const NodeList& node_list, const NodePlaces& places,
                                       const LoopList& loops) {
    GraphPlan plan = makeGraphPlan(node_list, places, loops);
    // What was hidden belongs to an earlier picture.
    for (auto& [key, edge] : tools.loop_edges.edges_by_ends) {
        edge.open = OpenRows{};
    }
    std::optional<FirstFailure> failure = findFirstFailure(tools, plan);
    BackwardWalk walk = makeBackwardWalk(tools, plan);

    // A failure falls among the first markers, so nothing of the loops is drawn then.
    std::vector<std::uint32_t> records;
    const auto place_of = [&](NodeId id) { return findPlace(places, id); };
    for (std::size_t loop_index = failure ? 0 : loops.size(); loop_index-- > 0;) {
        const Color color = loopColor(plan, loop_index);
        loopRecords(plan, loop_index, walk.marker_hidden, records);
        for (std::size_t k = records.size(); k-- > 0;) {
            markerUnder(walk, records[k], color, true);
        }
        const Loop& path_list = loops[loop_index];
        std::uint32_t to = place_of(path_list[path_list.size() - 1]);
        for (std::size_t k = path_list.size() - 1; k-- > 0;) {
            const std::uint32_t from = place_of(path_list[k]);
            if (from != kNoIndex && to != kNoIndex) {
                loopEdgeUnder(walk, from, to, color);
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
            const std::uint32_t to = place_of(neighbor_id);
            if (to != kNoIndex) {
                edgeUnder(walk, from, to);
            }
        }
    }

    composeOnto(walk.canvas, kBackgroundColor, band);
    if (failure) {
        return std::move(failure->error);
    }
    return std::nullopt;
}

}  // namespace loopfinder
