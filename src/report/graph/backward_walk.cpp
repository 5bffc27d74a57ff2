#include "report/graph/backward_walk.h"

#include <algorithm>

#include "common/decimal_text.h"
#include "report/graph/node_captions.h"
#include "report/layout/report_lines.h"
#include "report/raster/canvas_pixels.h"
#include "report/raster/shape_culling.h"
#include "report/raster/shape_spans.h"

namespace loopfinder {

namespace {

constexpr std::uint32_t kLoopEdgeWidth = 5;
constexpr PixelBox kGraphClip{0, 0, static_cast<std::int32_t>(kPictureWidth),
                              static_cast<std::int32_t>(kGraphAreaRows)};
// About 16 MB of spans.
constexpr std::size_t kLoopEdgeCacheSpans = std::size_t{1} << 20;
// Up to this many places, one bit per pair of places remembers the strokes found hidden (2 MB).
constexpr std::size_t kPlacesForHiddenPairs = 4096;

// Node pixels lie inside the graph area, so 16 bits per coordinate keep keys unique.
std::uint64_t pixelKey(PixelPoint pixel) {
    return (std::uint64_t{static_cast<std::uint16_t>(pixel.x)} << 16) |
           std::uint64_t{static_cast<std::uint16_t>(pixel.y)};
}

// Beyond this many places, or once the places remembered were given this many open pixels
// (16 MB), shapes are painted without memory of their hidden pixels.
constexpr std::size_t kRememberedPlaces = 100000;
constexpr std::size_t kRememberedPixels = std::size_t{4} << 20;
// 512 recent places: enough for the glyphs of a few pixel places, each with all ten digits in
// each of its seven or so positions.
constexpr int kRecentPlaceBits = 9;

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
    walk.open_pixels_gathered += open.pixels.size();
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

// The open pixels of a shape at a place, from the recent places first: the markers at one pixel
// come one after the other and their captions differ mostly in the last digit. None once the
// places remembered have reached their bounds.
OpenPixels* findOpenPixels(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx,
                           std::int64_t dy) {
    const ShapePlace key{&coverage, dx, dy};
    BackwardWalk::RecentPlace& recent =
        walk.recent_places[shapePlaceHash(key) >> (64 - kRecentPlaceBits)];
    if (recent.open != nullptr && recent.key == key) {
        return recent.open;
    }
    OpenPixels* open = findShapePlace(walk.open_pixels, key, kRememberedPlaces);
    if (open == nullptr || walk.open_pixels_gathered >= kRememberedPixels) {
        // Past the bounds, only the places already met are remembered.
        if (open == nullptr || !open->known) {
            return nullptr;
        }
    }
    recent = {key, open};
    return recent.open;
}

bool shapeUnder(BackwardWalk& walk, const Coverage& coverage, std::int64_t dx, std::int64_t dy,
                Color color) {
    if (OpenPixels* open = findOpenPixels(walk, coverage, dx, dy)) {
        return shapeUnderAgain(walk, coverage, dx, dy, color, *open);
    }
    if (coverageHidden(walk.canvas, coverage, dx, dy)) {
        return true;
    }
    paintUnder(walk.canvas, coverage, dx, dy, color);
    return false;
}

// Whether the stroke between places a and b is known to be hidden, by the bits `hidden`;
// otherwise whether the canvas shows it hidden now, which the bits then remember.
bool strokeHidden(BackwardWalk& walk, std::vector<std::uint64_t>& hidden, std::uint32_t a,
                  std::uint32_t b, std::uint32_t width) {
    const std::size_t places = walk.places.place_pixels.size();
    const std::size_t pair = std::size_t{std::min(a, b)} * places + std::max(a, b);
    if (!hidden.empty() && (hidden[pair >> 6] >> (pair & 63) & 1) != 0) {
        return true;
    }
    const std::array<PixelPoint, 4> corners =
        strokeCorners(walk.places.place_pixels[a], walk.places.place_pixels[b], width);
    if (!quadHidden(walk.canvas, corners) && !quadPixelsHidden(walk.canvas, corners)) {
        return false;
    }
    if (!hidden.empty()) {
        hidden[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    }
    return true;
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
    // Every member after the first four starts empty (or zero), each named so that the
    // compiler can tell none was forgotten.
    BackwardWalk walk{tools,
                      node_list,
                      places,
                      makeFrontToBackCanvas(kPictureWidth, kGraphAreaRows),
                      // clang-format off
                      {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // clang-format on
    const std::size_t numbers = places.ids.count;
    walk.marker_hidden.assign(numbers, 0);
    walk.recent_places.resize(std::size_t{1} << kRecentPlaceBits);
    walk.disc_open_pixels.resize(places.place_pixels.size());
    walk.disc_clear_pixels.resize(places.place_pixels.size());
    if (with_loops) {
        walk.loop_captions.resize(numbers);
        walk.loop_caption_known.assign(numbers, 0);
    }
    const std::size_t place_count = places.place_pixels.size();
    if (place_count <= kPlacesForHiddenPairs) {
        walk.hidden_edges.assign((place_count * place_count + 63) / 64, 0);
        walk.hidden_loop_edges.assign(walk.hidden_edges.size(), 0);
    }
    return walk;
}

void edgeUnder(BackwardWalk& walk, std::uint32_t a, std::uint32_t b) {
    // Ends on one pixel draw nothing.
    if (a == b || strokeHidden(walk, walk.hidden_edges, a, b, kEdgeWidth)) {
        return;
    }
    PixelPoint from = walk.places.place_pixels[a];
    PixelPoint to = walk.places.place_pixels[b];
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
    const PixelPoint a = walk.places.place_pixels[from];
    const PixelPoint b = walk.places.place_pixels[to];
    const std::uint64_t key = (pixelKey(a) << 32) | pixelKey(b);
    LoopEdgeCache& cache = walk.tools.loop_edges;
    if (const auto found = cache.edges_by_ends.find(key); found != cache.edges_by_ends.end()) {
        OpenPixels& open = found->second.open;
        if (open.known) {
            repaintOpenPixels(walk.canvas, color, 1, open);
        } else {
            paintUnderKeepingOpen(walk.canvas, found->second.coverage, 0, 0, color, open);
        }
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

namespace {

// Makes last.digits the decimal text of `id`, and says how many of its first digits it shares
// with the text it held. The walk meets ids in falling order, mostly one less than the last, so
// the text is mostly counted down in place.
std::size_t takeDigits(BackwardWalk::LastCaption& last, NodeId id, bool same_place) {
    std::string& digits = last.digits;
    if (same_place && id != 0 && id + 1 == last.id) {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '0') {
            --at;
        }
        // Digit at - 1 counts down and the zeros after it become nines, unless the text is a
        // power of ten, which loses a digit: that is left to the full way.
        if (at > 0 && !(at == 1 && digits[0] == '1' && digits.size() > 1)) {
            --digits[at - 1];
            std::fill(digits.begin() + static_cast<std::ptrdiff_t>(at), digits.end(), '9');
            last.id = id;
            return at - 1;
        }
    }
    char text[kMaxDecimalDigits];
    const std::string_view fresh(text, writeDecimal(text, id));
    std::size_t shared = 0;
    if (same_place) {
        const std::size_t most = std::min(fresh.size(), digits.size());
        while (shared < most && fresh[shared] == digits[shared]) {
            ++shared;
        }
    }
    digits.assign(fresh);
    last.id = id;
    return shared;
}

// The caption of a marker outside the loops at the place `place`, laid out from the digit
// glyphs, reusing what it shares with the caption before it there; with the open pixels of each
// glyph.
void layOutPlainCaption(BackwardWalk& walk, NodeId id, std::uint32_t place, PixelPoint pixel) {
    BackwardWalk::LastCaption& last = walk.last_caption;
    const std::size_t shared = takeDigits(last, id, last.place == place);
    const std::string_view digits = last.digits;
    last.place = place;
    // A caption cut at the picture's edge within the shared digits is cut there again.
    const std::size_t kept = std::min(shared, last.glyphs.size());
    last.glyphs.resize(kept);
    last.open.resize(kept);
    if (kept == shared) {
        // Every digit laid out left a pen, so the shared ones left theirs.
        last.pens.resize(shared);
        const DigitGlyphs& table = *walk.caption_digits;
        GlyphLine line = captionLine(table.square, pixel);
        if (shared > 0) {
            line.pen = last.pens.back();
        }
        continueDigits(table, digits, shared, line, last.glyphs, &last.pens);
    }
    for (std::size_t k = last.open.size(); k < last.glyphs.size(); ++k) {
        const PlacedGlyph& glyph = last.glyphs[k];
        last.open.push_back(findOpenPixels(walk, *glyph.coverage, glyph.left, glyph.top));
    }
}

// Moves the open pixels of the disc at `place` that no caption there can reach to its clear
// pixels: those left of the captions' anchor, or above or below their glyph squares.
void setClearDiscPixels(BackwardWalk& walk, std::uint32_t place, PixelPoint pixel) {
    std::vector<std::uint32_t>& open = walk.disc_open_pixels[place].pixels;
    OpenPixels& clear = walk.disc_clear_pixels[place];
    clear.known = true;
    const auto reached = [&](std::uint32_t entry) {
        return captionMayReach(walk.caption_geometry, pixel, openPixelRow(entry),
                               openPixelColumn(entry));
    };
    const auto split = std::partition(open.begin(), open.end(), reached);
    clear.pixels.assign(split, open.end());
    open.erase(split, open.end());
}

// The marker's disc outside the loops, painted at once where a caption at its place can
// reach and held back elsewhere; whether it is hidden for good.
bool plainDiscUnder(BackwardWalk& walk, std::uint32_t place, PixelPoint pixel, Color color) {
    OpenPixels& reached = walk.disc_open_pixels[place];
    const bool first = !reached.known;
    bool hidden = shapeUnderAgain(walk, walk.tools.disc, pixel.x, pixel.y, color, reached);
    if (first) {
        if (walk.caption_geometry.grows_rightwards) {
            setClearDiscPixels(walk, place, pixel);
        }
        return hidden;
    }
    const OpenPixels& clear = walk.disc_clear_pixels[place];
    if (!clear.pixels.empty()) {
        walk.pending_disc.place = place;
        walk.pending_disc.color = color;
        ++walk.pending_disc.layers;
        hidden = false;
    }
    return hidden;
}

}  // namespace

void useCaptionDigits(BackwardWalk& walk, const DigitGlyphs& digits) {
    walk.caption_digits = digits;
    walk.caption_geometry = captionGeometry(digits);
}

void finishMarkers(BackwardWalk& walk) {
    BackwardWalk::PendingDisc& pending = walk.pending_disc;
    if (pending.layers > 0) {
        repaintOpenPixels(walk.canvas, pending.color, pending.layers,
                          walk.disc_clear_pixels[pending.place]);
    }
    pending = {};
}

void markerUnder(BackwardWalk& walk, std::uint32_t record, Color disc_color, bool in_loop,
                 std::size_t glyph_limit) {
    const std::uint32_t number = walk.places.record_number[record];
    if (walk.marker_hidden[number] != 0) {
        return;
    }
    const NodeId id = walk.node_list.ids[record];
    const std::uint32_t place = walk.places.place_of_number[number];
    const PixelPoint pixel = walk.places.place_pixels[place];
    bool hidden = true;
    // Captions start at least 10 pixels right of the picture's left edge, where every glyph of
    // them is laid out.
    const bool plain = !in_loop && walk.caption_digits && pixel.x >= 10;
    if (walk.pending_disc.layers > 0 &&
        (!plain || walk.pending_disc.place != place || !(walk.pending_disc.color == disc_color))) {
        finishMarkers(walk);
    }
    if (plain) {
        layOutPlainCaption(walk, id, place, pixel);
        const BackwardWalk::LastCaption& caption = walk.last_caption;
        for (std::size_t k = caption.glyphs.size(); k-- > 0;) {
            const PlacedGlyph& glyph = caption.glyphs[k];
            OpenPixels* open = caption.open[k];
            hidden = (open != nullptr
                          ? shapeUnderAgain(walk, *glyph.coverage, glyph.left, glyph.top,
                                            kTextColor, *open)
                          : shapeUnder(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor)) &&
                     hidden;
        }
    } else {
        const std::vector<PlacedGlyph>* glyphs = &walk.placed;
        if (in_loop) {
            if (walk.loop_caption_known[number] == 0) {
                layOutCaption(walk, id, pixel, walk.loop_captions[number]);
                walk.loop_caption_known[number] = 1;
            }
            glyphs = &walk.loop_captions[number];
        } else {
            walk.placed.clear();
            layOutCaption(walk, id, pixel, walk.placed);
        }
        for (std::size_t k = std::min(glyphs->size(), glyph_limit); k-- > 0;) {
            const PlacedGlyph& glyph = (*glyphs)[k];
            hidden = shapeUnder(walk, *glyph.coverage, glyph.left, glyph.top, kTextColor) && hidden;
        }
    }
    hidden = (plain ? plainDiscUnder(walk, place, pixel, disc_color)
                    : shapeUnderAgain(walk, walk.tools.disc, pixel.x, pixel.y, disc_color,
                                      walk.disc_open_pixels[place])) &&
             hidden;
    if (hidden && glyph_limit == std::numeric_limits<std::size_t>::max()) {
        walk.marker_hidden[number] = 1;
    }
}

}  // namespace loopfinder
