#include "report/graph/graph_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "report/layout/chart_mapping.h"
#include "report/layout/report_lines.h"
#include "report/raster/freetype_library.h"
#include "report/raster/shape_spans.h"
#include "support/band_pixels.h"

namespace loopfinder {
namespace {

constexpr Color kLoopColor{217, 119, 87};

// The passes exactly as a reader would paint them: every shape in drawing order, straight over
// the canvas, with exact arithmetic and one rounding per pixel at the end. The drawing under
// test reorders, skips and merges shapes; it must give the same picture.
struct ForwardPainter {
    FT_Library library;
    TextRenderer& text;
    std::vector<float> rgb = std::vector<float>(std::size_t{kPictureWidth} * kGraphAreaRows * 3);
    bool stopped = false;  // a caption failed: nothing more is drawn

    void paint(const CoverageSpans& spans, std::int64_t dx, std::int64_t dy, Color color) {
        for (const CoverageSpan& span : spans) {
            const std::int64_t y = span.y + dy;
            for (std::int64_t x = span.x + dx; x < span.x + dx + span.length; ++x) {
                if (x < 0 || y < 0 || x >= kPictureWidth || y >= kGraphAreaRows) {
                    continue;
                }
                float* pixel = &rgb[(static_cast<std::size_t>(y) * kPictureWidth + x) * 3];
                const float opacity = span.coverage / 255.0f;
                pixel[0] += opacity * (color.red - pixel[0]);
                pixel[1] += opacity * (color.green - pixel[1]);
                pixel[2] += opacity * (color.blue - pixel[2]);
            }
        }
    }
    void stroke(PixelPoint a, PixelPoint b, std::uint32_t width, Color color) {
        if (stopped) {
            return;
        }
        CoverageSpans spans;
        strokeSpans(library, a, b, width, {0, 0, 800, 800}, spans);
        paint(spans, 0, 0, color);
    }
    void marker(NodeId id, PixelPoint pixel, Color disc_color, const CoverageSpans& disc) {
        if (stopped) {
            return;
        }
        paint(disc, pixel.x, pixel.y, disc_color);
        std::vector<PlacedGlyph> glyphs;
        const std::string caption = std::to_string(id);
        if (layOutText(text, caption, pixel.x - 10, pixel.y - 10, 40.0f, 800, glyphs)) {
            stopped = true;
        }
        for (const PlacedGlyph& glyph : glyphs) {
            paint(glyph.coverage->spans, glyph.left, glyph.top, kTextColor);
        }
    }
};

std::vector<float> paintForwards(FT_Library library, TextRenderer& text, const NodeList& nodes,
                                 const LoopList& loops) {
    ForwardPainter painter{library, text};
    for (std::size_t i = 0; i < painter.rgb.size(); i += 3) {
        painter.rgb[i] = kBackgroundColor.red;
        painter.rgb[i + 1] = kBackgroundColor.green;
        painter.rgb[i + 2] = kBackgroundColor.blue;
    }
    CoverageSpans disc;
    discSpans(library, 30.0, disc);
    const NodePlaces places = layOutNodes(nodes);
    const auto pixel = [&](NodeId id) -> std::optional<PixelPoint> {
        const std::uint32_t place = findPlace(places, id);
        return place == kNoIndex ? std::nullopt
                                 : std::optional<PixelPoint>(places.place_pixels[place]);
    };
    for (const auto& node : nodes) {
        for (const NodeId neighbor : node.neighbors) {
            if (pixel(neighbor)) {
                painter.stroke(*pixel(node.id), *pixel(neighbor), 4, kBaseColor);
            }
        }
    }
    for (const auto& node : nodes) {
        painter.marker(node.id, *pixel(node.id), kBaseColor, disc);
    }
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const Loop& loop = loops[i];
        for (std::size_t k = 0; k + 1 < loop.size(); ++k) {
            if (pixel(loop[k]) && pixel(loop[k + 1])) {
                painter.stroke(*pixel(loop[k]), *pixel(loop[k + 1]), 5, kLoopColor);
            }
        }
        for (const auto& node : nodes) {
            bool is_in_path = false;
            for (std::size_t k = 0; k < loop.size(); ++k) {
                is_in_path = is_in_path || loop[k] == node.id;
            }
            if (is_in_path) {
                painter.marker(node.id, *pixel(node.id), kLoopColor, disc);
            }
        }
    }
    return painter.rgb;
}

struct Drawn {
    CanvasBand band;
    std::optional<DrawError> failure;
};

Drawn drawGraph(DrawingTools& tools, const NodeList& nodes, const LoopList& loops) {
    Drawn drawn{makeCanvasBand(kPictureWidth, 0, kGraphAreaRows, kBackgroundColor), {}};
    drawn.failure = drawGraphArea(tools, drawn.band, nodes, layOutNodes(nodes), loops);
    return drawn;
}

// Exact arithmetic in a different order agrees to within float error, so a channel may round
// the other way where the exact value lies on a half.
void expectSamePicture(const CanvasBand& band, const std::vector<float>& expected) {
    std::size_t off_by_one = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const float difference = std::abs(band.rgb[i] - expected[i]);
        ASSERT_LE(difference, 0.5f + 1e-3f)
            << "pixel (" << i / 3 % kPictureWidth << ", " << i / 3 / kPictureWidth << ") channel "
            << i % 3 << ": " << int{band.rgb[i]} << " against " << expected[i];
        off_by_one += band.rgb[i] != static_cast<int>(std::floor(expected[i] + 0.5f));
    }
    EXPECT_LE(off_by_one, 5u);
}

class GraphDrawing : public testing::Test {
  protected:
    FreeTypeLibrary library = openFreeTypeLibrary();
    DrawingTools tools = *makeDrawingTools(library.get());
};

TEST_F(GraphDrawing, SameAsPaintingEveryShapeInOrder) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Few distinct ids, so that records repeat, loops share nodes and edges are listed by
        // both their ends or twice; neighbours and chain ids beyond the node ids have no place.
        std::uniform_int_distribution<NodeId> any_id(1, 9);
        std::vector<Node> records(std::uniform_int_distribution<std::size_t>(0, 12)(random));
        for (Node& node : records) {
            node.id = std::uniform_int_distribution<NodeId>(1, 7)(random);
            node.neighbors.resize(std::uniform_int_distribution<std::size_t>(0, 5)(random));
            for (NodeId& neighbor : node.neighbors) {
                neighbor = any_id(random);
            }
        }
        const NodeList nodes(records);
        Chain chain(std::uniform_int_distribution<std::size_t>(0, 14)(random));
        for (NodeId& id : chain) {
            id = any_id(random);
        }
        LoopList loops;
        for (std::size_t start = 0; start < chain.size(); ++start) {
            for (std::size_t length = 3; start + length <= chain.size(); ++length) {
                if (random() % 3 == 0) {
                    loops.push_back(Loop{std::span<const NodeId>(chain).subspan(start, length)});
                }
            }
        }
        const Drawn drawn = drawGraph(tools, nodes, loops);
        ASSERT_FALSE(drawn.failure) << drawn.failure->diagnostic;
        expectSamePicture(drawn.band, paintForwards(library.get(), tools.text, nodes, loops));
    }
}

// Hundreds of nodes with a dozen neighbours each crowd the circle, so that most strokes and
// markers end up wholly hidden by those drawn after them, and loops over a few ids redraw the
// same markers until they are hidden too: the skipping must leave no trace.
TEST_F(GraphDrawing, DenseGraphsWhereMostShapesAreHiddenLookTheSame) {
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::size_t size = 200 + 200 * static_cast<std::size_t>(round);
        std::uniform_int_distribution<NodeId> any_id(0, size + 5);
        std::vector<Node> records(size);
        for (std::size_t i = 0; i < size; ++i) {
            // A few ids repeat, a few neighbours have no place.
            records[i].id = i % 97 == 96 ? i - 1 : i;
            records[i].neighbors.resize(std::uniform_int_distribution<std::size_t>(6, 14)(random));
            for (NodeId& neighbor : records[i].neighbors) {
                neighbor = any_id(random);
            }
        }
        const NodeList nodes(records);
        Chain chain(40);
        for (NodeId& id : chain) {
            id = std::uniform_int_distribution<NodeId>(0, 9)(random);
        }
        LoopList loops;
        for (std::size_t start = 0; start < chain.size(); ++start) {
            for (std::size_t length = 3; start + length <= chain.size(); ++length) {
                if (random() % 4 == 0) {
                    loops.push_back(Loop{std::span<const NodeId>(chain).subspan(start, length)});
                }
            }
        }
        const Drawn drawn = drawGraph(tools, nodes, loops);
        ASSERT_FALSE(drawn.failure) << drawn.failure->diagnostic;
        expectSamePicture(drawn.band, paintForwards(library.get(), tools.text, nodes, loops));
    }
}

// Thousands of nodes put several consecutive ids on each pixel of the circle, so that a caption
// shares all but its last digits with the one painted before it at its place; the ids cross a
// million, from six digits to seven, and seven cut the captions on the right of the circle at
// the picture's edge.
TEST_F(GraphDrawing, CrowdedCircleLooksTheSame) {
    std::mt19937 random(11);
    std::vector<Node> records(6000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].id = 995000 + i;
        records[i].neighbors = {995000 + random() % records.size()};
    }
    const NodeList nodes(records);
    const Drawn drawn = drawGraph(tools, nodes, {});
    ASSERT_FALSE(drawn.failure) << drawn.failure->diagnostic;
    expectSamePicture(drawn.band, paintForwards(library.get(), tools.text, nodes, {}));
}

TEST_F(GraphDrawing, DiamondWithoutLoops) {
    const NodeList nodes = {{1, {2}}, {2, {3}}, {3, {4}}, {4, {1}}};
    const Drawn drawn = drawGraph(tools, nodes, {});
    ASSERT_FALSE(drawn.failure);
    const PixelPoint centres[] = {{691, 400}, {399, 108}, {107, 400}, {399, 692}};
    for (const PixelPoint centre : centres) {
        // Left of the caption's square, well inside the disc.
        EXPECT_EQ(pixelAt(drawn.band, centre.x - 20, centre.y), kBaseColor);
        EXPECT_EQ(pixelAt(drawn.band, centre.x - 31, centre.y), kBackgroundColor);
        // The caption shows in the text colour somewhere in its square.
        bool caption_shows = false;
        for (std::int64_t y = centre.y - 17; y < centre.y + 23; ++y) {
            for (std::int64_t x = centre.x - 10; x < centre.x + 30; ++x) {
                caption_shows = caption_shows || pixelAt(drawn.band, x, y) == kTextColor;
            }
        }
        EXPECT_TRUE(caption_shows);
    }
    // Midpoints of the four edges, away from every disc.
    EXPECT_EQ(pixelAt(drawn.band, 545, 254), kBaseColor);
    EXPECT_EQ(pixelAt(drawn.band, 253, 254), kBaseColor);
    EXPECT_EQ(pixelAt(drawn.band, 253, 546), kBaseColor);
    EXPECT_EQ(pixelAt(drawn.band, 545, 546), kBaseColor);
    EXPECT_EQ(pixelAt(drawn.band, 399, 400), kBackgroundColor);
    EXPECT_EQ(pixelAt(drawn.band, 0, 0), kBackgroundColor);
}

TEST_F(GraphDrawing, LoopsAreDrawnOverTheGraphInTheLoopColour) {
    const NodeList nodes = {{1, {2}}, {2, {3}}, {3, {4}}, {4, {1}}};
    const Chain chain = {1, 2, 3};
    const Drawn drawn = drawGraph(tools, nodes, {Loop{chain}});
    ASSERT_FALSE(drawn.failure);
    EXPECT_EQ(pixelAt(drawn.band, 691 - 20, 400), kLoopColor);
    EXPECT_EQ(pixelAt(drawn.band, 399 - 20, 108), kLoopColor);
    EXPECT_EQ(pixelAt(drawn.band, 107 - 20, 400), kLoopColor);
    EXPECT_EQ(pixelAt(drawn.band, 399 - 20, 692), kBaseColor);  // node 4 is in no loop
    EXPECT_EQ(pixelAt(drawn.band, 545, 254), kLoopColor);       // 1 to 2
    EXPECT_EQ(pixelAt(drawn.band, 253, 254), kLoopColor);       // 2 to 3
    EXPECT_EQ(pixelAt(drawn.band, 399, 400), kLoopColor);       // 3 back to 1 crosses the centre
    EXPECT_EQ(pixelAt(drawn.band, 253, 546), kBaseColor);       // 3 to 4
}

TEST_F(GraphDrawing, WithoutAFontStopsAtTheFirstCaption) {
    const NodeList nodes = {{1, {2, 3}}, {2, {3}}, {3, {1}}};
    const Chain chain = {1, 2, 3};
    tools.text.face_error = DrawError{"no font"};
    const Drawn drawn = drawGraph(tools, nodes, {Loop{chain}});
    ASSERT_TRUE(drawn.failure);
    EXPECT_EQ(drawn.failure->diagnostic, "no font");
    // Every edge and the first node's disc, nothing of the loop and no other disc.
    expectSamePicture(drawn.band, paintForwards(library.get(), tools.text, nodes, {Loop{chain}}));
    EXPECT_EQ(pixelAt(drawn.band, 691 - 20, 400), kBaseColor);
    EXPECT_EQ(pixelAt(drawn.band, 691 + 5, 400), kBaseColor);  // no caption
    EXPECT_NE(pixelAt(drawn.band, 253 - 20, 147), kBaseColor);
}

}  // namespace
}  // namespace loopfinder
