/*
 * Paints the graph area and the report lines below it onto one band of the canvas.
 * makeDrawingTools comes first, since it outlines the disc that each marker shifts into place.
 * drawGraphArea then strokes the edges, draws the node markers, and goes through the loops in
 * order, each one's strokes before its markers. The strokes share one scratch buffer in the tools,
 * and loop strokes are also kept there for reuse. In the drawing functions an empty optional means
 * success.
 */
#include "report/graph_drawing.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/decimal_text.h"
#include "report/chart_mapping.h"
#include "report/report_lines.h"
#include "report/shape_spans.h"

namespace loopfinder {

namespace {

constexpr std::uint32_t kEdgeWidth = 4;
constexpr std::uint32_t kLoopEdgeWidth = 5;
constexpr double kNodeRadius = 30.0;
constexpr float kCaptionSize = 40.0f;
constexpr float kReportLineSize = 30.0f;
// Strokes are cut to the graph area, which keeps them off the report lines beneath it.
constexpr PixelBox kGraphClip{0, 0, static_cast<std::int32_t>(kPictureWidth),
                              static_cast<std::int32_t>(kGraphAreaRows)};

// Outlines the stroke anew on each call. The spans are already in picture coordinates, so they are
// painted with no shift.
void drawStroke(DrawingTools& tools, CanvasBand& band, PixelPoint a, PixelPoint b,
                std::uint32_t width, Color color) {
    tools.scratch.clear();
    // The outline is four points inside the picture, which FreeType always accepts.
    strokeSpans(tools.library, a, b, width, kGraphClip, tools.scratch);
    paintSpans(band, tools.scratch, 0, 0, color);
}

// About 16 MB of spans.
constexpr std::size_t kLoopEdgeCacheSpans = std::size_t{1} << 20;

// Paints a loop's stroke from the cache when the same ends were stroked before. The key holds
// neither colour nor width: the colour is given at painting, and the width is the same for all
// loop strokes, so a stroke of another width must not share this cache. Direction counts: a to b
// and b to a are two entries. From (691, 400) to (107, 400) the key is 0x02B30190006B0190.
void drawLoopEdge(DrawingTools& tools, CanvasBand& band, PixelPoint a, PixelPoint b, Color color) {
    // Node pixels lie inside the graph area, so 16 bits per coordinate keep keys unique.
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint16_t>(a.x)} << 48) |
                              (std::uint64_t{static_cast<std::uint16_t>(a.y)} << 32) |
                              (std::uint64_t{static_cast<std::uint16_t>(b.x)} << 16) |
                              std::uint64_t{static_cast<std::uint16_t>(b.y)};
    LoopEdgeCache& cache = tools.loop_edges;
    if (const auto found = cache.spans_by_ends.find(key); found != cache.spans_by_ends.end()) {
        paintSpans(band, found->second, 0, 0, color);
        return;
    }
    tools.scratch.clear();
    strokeSpans(tools.library, a, b, kLoopEdgeWidth, kGraphClip, tools.scratch);
    paintSpans(band, tools.scratch, 0, 0, color);
    // A stroke that would pass the limit is painted but not kept, and nothing is evicted. With
    // 1,048,500 spans held, one of 100 spans is left out, while a later one of 76 still fits.
    if (cache.spans_held + tools.scratch.size() <= kLoopEdgeCacheSpans) {
        cache.spans_held += tools.scratch.size();
        cache.spans_by_ends.emplace(key, tools.scratch);
    }
}

// The disc is painted before the caption so that the digits lie on top; when the text fails, the
// disc is already on the band.
std::optional<DrawError> drawNodeMarker(DrawingTools& tools, CanvasBand& band, NodeId id,
                                        PixelPoint pixel, Color disc_color) {
    paintSpans(band, tools.disc, pixel.x, pixel.y, disc_color);
    char digits[kMaxDecimalDigits];
    const char* end = writeDecimal(digits, id);
    return drawText(tools.text, band, std::string_view(digits, end), pixel.x - 10, pixel.y - 10,
                    kCaptionSize, kTextColor);
}

// An id without a position gives nullopt, which lets the callers skip edges that lead to it.
std::optional<PixelPoint> pixelOf(const NodePositions& node_positions, NodeId id) {
    const auto found = node_positions.find(id);
    if (found == node_positions.end()) {
        return std::nullopt;
    }
    return chartPixel(found->second);
}

}  // namespace

// The disc is outlined once, about the origin, and its failure is the one reported here by
// nullopt.
std::optional<DrawingTools> makeDrawingTools(FT_Library library) {
    DrawingTools tools{library, makeTextRenderer(library), {}, {}, {}};
    if (!discSpans(library, kNodeRadius, tools.disc)) {
        return std::nullopt;
    }
    return tools;
}

std::optional<DrawError> drawGraphArea(DrawingTools& tools, CanvasBand& band,
                                       const NodeList& node_list,
                                       const NodePositions& node_positions, const LoopList& loops) {
    // Every node record has a place (its id's, perhaps set by a later record); the pixel is
    // worked out once per record.
    std::vector<PixelPoint> node_pixels;
    node_pixels.reserve(node_list.size());
    for (const Node& node : node_list) {
        // The dereference is unchecked: node_positions must hold the id of each record in the
        // list.
        node_pixels.push_back(*pixelOf(node_positions, node.id));
    }

    // All edges go before the first marker, so no edge crosses a disc or caption. An edge listed
    // by both of its nodes is stroked twice, once from each end.
    for (std::size_t i = 0; i < node_list.size(); ++i) {
        for (const NodeId neighbor_id : node_list[i].neighbors) {
            if (const auto target = pixelOf(node_positions, neighbor_id)) {
                drawStroke(tools, band, node_pixels[i], *target, kEdgeWidth, kBaseColor);
            }
        }
    }

    for (std::size_t i = 0; i < node_list.size(); ++i) {
        if (auto failure =
                drawNodeMarker(tools, band, node_list[i].id, node_pixels[i], kBaseColor)) {
            return failure;
        }
    }

    // Must come before max_index is worked out: loops.size() - 1 would wrap round for an empty
    // list.
    if (loops.empty()) {
        return std::nullopt;
    }
    // A loop redraws the node records whose id it holds, in node-list order; the records of
    // each id are listed once so that a loop costs its length, not the node count.
    std::unordered_map<NodeId, std::vector<std::uint32_t>> records_by_id;
    for (std::size_t i = 0; i < node_list.size(); ++i) {
        records_by_id[node_list[i].id].push_back(static_cast<std::uint32_t>(i));
    }
    // Holds, for each id, the last loop that took its records, so nothing needs clearing between
    // loops. If loop 3 is 7, 8, 7, the second 7 finds 3 and is skipped; loop 4 finds 3 as well,
    // which is not its own index, and takes 7 again.
    std::unordered_map<NodeId, std::size_t> last_loop_seen;
    std::vector<std::uint32_t> loop_records;
    const auto max_index = static_cast<std::uint32_t>(loops.size() - 1);
    for (std::size_t loop_index = 0; loop_index < loops.size(); ++loop_index) {
        const Loop& path_list = loops[loop_index];
        const Color color = get_color(max_index, static_cast<std::uint32_t>(loop_index));

        // Strokes join neighbouring entries only; the loop is closed only if its list ends with
        // the id it began with. Writing k + 1 < size() also keeps an empty list from wrapping
        // round.
        for (std::size_t k = 0; k + 1 < path_list.size(); ++k) {
            const auto from = pixelOf(node_positions, path_list[k]);
            const auto to = pixelOf(node_positions, path_list[k + 1]);
            if (from && to) {
                drawLoopEdge(tools, band, *from, *to, color);
            }
        }

        loop_records.clear();
        for (std::size_t k = 0; k < path_list.size(); ++k) {
            const auto records = records_by_id.find(path_list[k]);
            if (records == records_by_id.end()) {
                continue;
            }
            // A new id is stored with loop_index at once, so the index alone would make it look
            // like a repeat; first_time tells the two apart.
            auto [seen, first_time] = last_loop_seen.try_emplace(path_list[k], loop_index);
            if (!first_time && seen->second == loop_index) {
                continue;
            }
            seen->second = loop_index;
            loop_records.insert(loop_records.end(), records->second.begin(), records->second.end());
        }
        // Restores node-list order after gathering in path order. If id 7 has records 0 and 2 and
        // id 8 has record 1, the path 8, 7 gathers 1, 0, 2 and draws 0, 1, 2.
        std::sort(loop_records.begin(), loop_records.end());
        for (const std::uint32_t record : loop_records) {
            if (auto failure =
                    drawNodeMarker(tools, band, node_list[record].id, node_pixels[record], color)) {
                return failure;
            }
        }
    }
    return std::nullopt;
}

std::optional<DrawError> drawReportLine(DrawingTools& tools, CanvasBand& band,
                                        std::string_view line, std::size_t index) {
    const std::int64_t start_y = 30 + static_cast<std::int64_t>(kReportLineHeight * index);
    return drawText(tools.text, band, line, 20, kGraphAreaRows + start_y, kReportLineSize,
                    kTextColor);
}

}  // namespace loopfinder
