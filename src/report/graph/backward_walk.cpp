#include "report/graph/backward_walk.h"

#include <algorithm>

#include "common/bits.h"
#include "common/invariant.h"
#include "report/layout/report_lines.h"
#include "report/raster/canvas_pixels.h"
#include "report/raster/shape_culling.h"
#include "report/raster/shape_spans.h"

namespace loopfinder {

namespace {

constexpr std::uint32_t kLoopEdgeWidth = 5;
constexpr PixelBox kGraphClip{0, 0, static_cast<std::int32_t>(kPictureWidth),
                              static_cast<std::int32_t>(kGraphAreaRows)};
// Beyond this many shapes at places, or once those remembered were given this many open pixels
// (16 MB), shapes are painted without memory of their hidden pixels. A shape at a place is
// remembered in about a hundred bytes, and a graph meets more of them the more nodes it has
// (longer captions at more markers a place): up to one for each 64 nodes is allowed, a few
// percent of the data file's size.
constexpr std::size_t kRememberedPlaces = 100000;
constexpr std::size_t kNodesForEachRememberedPlace = 64;
constexpr std::size_t kRememberedPixels = std::size_t{4} << 20;
// The shape that keys a loop's stroke in the shape memory, with the places of its ends.
const Coverage kLoopStroke{};

// Node pixels lie inside the graph area, so 16 bits per coordinate keep keys unique.
std::uint64_t pixelKey(PixelPoint pixel) {
    return (std::uint64_t{static_cast<std::uint16_t>(pixel.x)} << 16) |
           std::uint64_t{static_cast<std::uint16_t>(pixel.y)};
}

// The first painting of a shape at a place: skipped if the final tiles already hide it.
[[gnu::noinline]] bool shapeUnderFirst(BackwardWalk& walk, const Coverage& coverage,
                                       std::int64_t dx, std::int64_t dy, const Color& color,
                                       OpenPixels& open) {
    if (coverageHidden(walk.canvas, coverage, dx, dy)) {
        open.known = true;
        open.pixels.clear();
        return true;
    }
    paintUnderKeepingOpen(walk.canvas, coverage, dx, dy, color, open);
    countGathered(walk.shapes, open);
    return open.pixels.empty();
}

// Paints a glyph or disc under the canvas by the pixels of it that may still show, `open`; true
// when it is hidden for good. Only a shape met for the first time is judged by the final tiles:
// after that, its open pixels say more.
inline bool shapeUnderAgain(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx,
                            std::int64_t dy, const Color& color, OpenPixels& open) {
    if (!open.known) {
        return shapeUnderFirst(walk, coverage, dx, dy, color, open);
    }
    if (!open.pixels.empty()) {
        repaintOpenPixels(walk.canvas, color, 1, open);
    }
    return open.pixels.empty();
}

bool shapeUnder(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx, std::int64_t dy,
                Color color) {
    if (OpenPixels* open = rememberedOpenPixels(walk.shapes, {&coverage, dx, dy})) {
        return shapeUnderAgain(walk, coverage, dx, dy, color, *open);
    }
    if (coverageHidden(walk.canvas, coverage, dx, dy)) {
        return true;
    }
    paintUnder(walk.canvas, coverage, dx, dy, color);
    return false;
}

// Whether the stroke between places a and b is known to be hidden, by `hidden`; otherwise
// whether the canvas shows it hidden now, which `hidden` then remembers.
bool strokeHidden(BackwardWalk& walk, PlacePairs& hidden, std::uint32_t a, std::uint32_t b,
                  std::uint32_t width) {
    if (pairSet(hidden, std::min(a, b), std::max(a, b))) {
        return true;
    }
    const std::array<PixelPoint, 4> corners =
        strokeCorners(walk.places.place_pixels[a], walk.places.place_pixels[b], width);
    if (!quadHidden(walk.canvas, corners) && !quadPixelsHidden(walk.canvas, corners)) {
        return false;
    }
    setPair(hidden, std::min(a, b), std::max(a, b));
    return true;
}

// The stroke from `from` to `to`, `width` wide, in the tools' scratch coverage. Four points
// inside the picture, which FreeType always accepts.
const Coverage& strokeOf(BackwardWalk& walk, PixelPoint from, PixelPoint to, std::uint32_t width) {
    Coverage& stroke = walk.tools.scratch;
    stroke.spans.clear();
    strokeSpans(walk.tools.library, from, to, width, kGraphClip, stroke.spans);
    indexCoverageRows(stroke);
    return stroke;
}

// A failure was looked for before the walk, so whatever layOutCaption might say is known.
void layOutCaption(BackwardWalk& walk, NodeId id, PixelPoint pixel, std::vector<PlacedGlyph>& out) {
    if (walk.caption_digits) {
        layOutCaption(*walk.caption_digits, id, pixel, out);
    } else {
        (void)layOutCaption(walk.tools.text, id, pixel, out);
    }
}

}  // namespace

BackwardWalk makeBackwardWalk(DrawingTools& tools, const NodeList& node_list,
                              const NodePlaces& places, bool with_loops) {
    const std::size_t place_count = places.place_pixels.size();
    // Captions start at least kCaptionOffset pixels right of the picture's left edge, where
    // every glyph of them is laid out: the circle lies well inside the graph area.
    for (const PixelPoint pixel : places.place_pixels) {
        LOOPFINDER_ASSERT(pixel.x >= kCaptionOffset);
    }
    // The braces give the references and empty members only; what allocates is assigned
    // afterwards. g++ 12 destroys members twice when an initialiser after them is refused
    // memory (doc/architecture.md): here only the empty shape memory's allocates, and nothing
    // after it.
    BackwardWalk walk{.tools = tools,
                      .node_list = node_list,
                      .places = places,
                      .canvas = {},
                      .phase = WalkPhase::kLoops,
                      .caption_digits = std::nullopt,
                      .caption_geometry = {},
                      .plain_caption = {},
                      .plain_caption_open = {},
                      .placed = {},
                      .loop_captions = {},
                      .loop_caption_known = {},
                      .marker_hidden = {},
                      .hidden_edges = {},
                      .hidden_loop_edges = {},
                      .loop_edges_met = {},
                      .shapes = {},
                      .discs = {},
                      .edges_painted = 0};
    walk.canvas = makeFrontToBackCanvas(kPictureWidth, kGraphAreaRows);
    walk.marker_hidden = PagedVector<std::uint64_t>(bitWords(places.ids.count), 0);
    walk.hidden_edges = makePlacePairs(place_count);
    walk.hidden_loop_edges = makePlacePairs(with_loops ? place_count : 0);
    walk.loop_edges_met = makePlacePairs(with_loops ? place_count : 0);
    walk.shapes = makeShapeMemory(
        std::max(kRememberedPlaces, node_list.size() / kNodesForEachRememberedPlace),
        kRememberedPixels);
    walk.discs = makeHeldDiscCoats(place_count);
    return walk;
}

void useCaptionDigits(BackwardWalk& walk, const DigitGlyphs& digits) {
    walk.caption_digits = digits;
    walk.caption_geometry = captionGeometry(digits);
}

void loopEdgeUnder(BackwardWalk& walk, std::uint32_t from, std::uint32_t to, Color color) {
    LOOPFINDER_ASSERT(walk.phase == WalkPhase::kLoops);
    if (from == to || strokeHidden(walk, walk.hidden_loop_edges, from, to, kLoopEdgeWidth)) {
        return;
    }
    const PixelPoint a = walk.places.place_pixels[from];
    const PixelPoint b = walk.places.place_pixels[to];
    // A stroke met for the first time is painted without memory.
    const bool met = pairSet(walk.loop_edges_met, from, to);
    setPair(walk.loop_edges_met, from, to);
    OpenPixels* open = met ? rememberedOpenPixels(walk.shapes, {&kLoopStroke, from, to}) : nullptr;
    if (open == nullptr) {
        paintUnder(walk.canvas, strokeOf(walk, a, b, kLoopEdgeWidth), 0, 0, color);
    } else if (!open->known) {
        paintUnderKeepingOpen(walk.canvas, strokeOf(walk, a, b, kLoopEdgeWidth), 0, 0, color,
                              *open);
        countGathered(walk.shapes, *open);
    } else if (!open->pixels.empty()) {
        repaintOpenPixels(walk.canvas, color, 1, *open);
    }
}

namespace {

// The plain marker's caption, laid out from the digit glyphs, reusing what it shares with the
// caption before it there, and painted; whether it is hidden for good.
bool plainCaptionUnder(BackwardWalk& walk, NodeId id, std::uint32_t place, PixelPoint pixel) {
    PlainCaption& caption = walk.plain_caption;
    std::vector<OpenPixels*>& open = walk.plain_caption_open;
    open.resize(layOutPlainCaption(caption, *walk.caption_digits, id, place, pixel));
    const GlyphLine line = captionLine(walk.caption_geometry.square, pixel);
    for (std::size_t k = open.size(); k < caption.glyphs.size(); ++k) {
        const PlacedGlyph& glyph = caption.glyphs[k];
        // What the disc pixels set apart rest on: the glyph squares lie in the caption's rows,
        // and from its anchor on when captions grow rightwards.
        LOOPFINDER_ASSERT(glyph.top == line.top);
        LOOPFINDER_ASSERT(!walk.caption_geometry.grows_rightwards ||
                          glyph.left >= static_cast<std::int64_t>(line.pen));
        open.push_back(rememberedOpenPixels(walk.shapes, {glyph.coverage, glyph.left, glyph.top}));
    }
    bool hidden = true;
    for (std::size_t k = caption.glyphs.size(); k-- > 0;) {
        const PlacedGlyph& glyph = caption.glyphs[k];
        hidden = (open[k] != nullptr
                      ? shapeUnderAgain(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor,
                                        *open[k])
                      : shapeUnder(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor)) &&
                 hidden;
    }
    return hidden;
}

// Any other caption: the first `glyph_limit` glyphs, laid out once for an id that loops
// redraw (by its loop slot), afresh otherwise; whether it is hidden for good.
bool captionUnder(BackwardWalk& walk, NodeId id, PixelPoint pixel, std::uint32_t loop_slot,
                  std::size_t glyph_limit) {
    const std::vector<PlacedGlyph>* glyphs = &walk.placed;
    if (loop_slot != kOutsideLoops) {
        if (loop_slot >= walk.loop_captions.size()) {
            walk.loop_captions.resize(std::size_t{loop_slot} + 1);
            walk.loop_caption_known.resize(std::size_t{loop_slot} + 1, 0);
        }
        if (walk.loop_caption_known[loop_slot] == 0) {
            layOutCaption(walk, id, pixel, walk.loop_captions[loop_slot]);
            walk.loop_caption_known[loop_slot] = 1;
        }
        glyphs = &walk.loop_captions[loop_slot];
    } else {
        walk.placed.clear();
        layOutCaption(walk, id, pixel, walk.placed);
    }
    bool hidden = true;
    for (std::size_t k = std::min(glyphs->size(), glyph_limit); k-- > 0;) {
        const PlacedGlyph& glyph = (*glyphs)[k];
        hidden = shapeUnder(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor) && hidden;
    }
    return hidden;
}

// The plain marker's disc, painted at once where a caption at its place can reach and held
// back elsewhere; whether it is hidden for good.
bool plainDiscUnder(BackwardWalk& walk, std::uint32_t place, PixelPoint pixel, Color color) {
    OpenPixels& reached = walk.discs.reached[place];
    const bool first = !reached.known;
    const bool hidden = shapeUnderAgain(walk, walk.tools.disc, pixel.x, pixel.y, color, reached);
    if (first) {
        if (walk.caption_geometry.grows_rightwards) {
            setClearPixels(walk.discs, place, pixel, walk.caption_geometry);
        }
        return hidden;
    }
    return !holdCoat(walk.discs, place, color) && hidden;
}

}  // namespace

void markerUnder(BackwardWalk& walk, std::uint32_t record, Color disc_color,
                 std::uint32_t loop_slot, std::size_t glyph_limit) {
    const bool in_loop = loop_slot != kOutsideLoops;
    if (in_loop) {
        LOOPFINDER_ASSERT(walk.phase == WalkPhase::kLoops);
    } else {
        LOOPFINDER_ASSERT(walk.phase <= WalkPhase::kPlainMarkers);
        walk.phase = WalkPhase::kPlainMarkers;
    }
    const std::uint32_t number = recordNumber(walk.places, record);
    if (testBit(walk.marker_hidden.data(), number)) {
        return;
    }
    const NodeId id = walk.node_list.ids[record];
    const std::uint32_t place = walk.places.place_of_number[number];
    const PixelPoint pixel = walk.places.place_pixels[place];
    // Digit glyphs are had only when no caption fails, so a plain caption is never cut short.
    const bool plain = !in_loop && walk.caption_digits;
    LOOPFINDER_ASSERT(!plain || glyph_limit == std::numeric_limits<std::size_t>::max());
    if (holdsOthers(walk.discs, place, disc_color) || (!plain && walk.discs.layers > 0)) {
        paintHeldCoats(walk.discs, walk.canvas);
    }
    bool hidden = plain ? plainCaptionUnder(walk, id, place, pixel)
                        : captionUnder(walk, id, pixel, loop_slot, glyph_limit);
    hidden = (plain ? plainDiscUnder(walk, place, pixel, disc_color)
                    : shapeUnderAgain(walk, walk.tools.disc, pixel.x, pixel.y, disc_color,
                                      walk.discs.reached[place])) &&
             hidden;
    if (hidden && glyph_limit == std::numeric_limits<std::size_t>::max()) {
        setBit(walk.marker_hidden.data(), number);
    }
}

void finishMarkers(BackwardWalk& walk) {
    LOOPFINDER_ASSERT(walk.phase <= WalkPhase::kPlainMarkers);
    paintHeldCoats(walk.discs, walk.canvas);
    walk.phase = WalkPhase::kCoatsPainted;
}

void narrowForEdges(BackwardWalk& walk, Color edge_color, Color background) {
    LOOPFINDER_ASSERT(walk.phase == WalkPhase::kCoatsPainted);
    narrowWhatComesBelow(walk.canvas,
                         Color{std::min(edge_color.red, background.red),
                               std::min(edge_color.green, background.green),
                               std::min(edge_color.blue, background.blue)},
                         Color{std::max(edge_color.red, background.red),
                               std::max(edge_color.green, background.green),
                               std::max(edge_color.blue, background.blue)});
    walk.phase = WalkPhase::kEdges;
}

void edgeUnder(BackwardWalk& walk, std::uint32_t a, std::uint32_t b) {
    LOOPFINDER_ASSERT(walk.phase == WalkPhase::kEdges);
    // Ends on one pixel draw nothing.
    if (a == b || strokeHidden(walk, walk.hidden_edges, a, b, kEdgeWidth)) {
        return;
    }
    PixelPoint from = walk.places.place_pixels[a];
    PixelPoint to = walk.places.place_pixels[b];
    if (pixelKey(to) < pixelKey(from)) {
        std::swap(from, to);
    }
    paintUnder(walk.canvas, strokeOf(walk, from, to, kEdgeWidth), 0, 0, kBaseColor);
    ++walk.edges_painted;
}

}  // namespace loopfinder
