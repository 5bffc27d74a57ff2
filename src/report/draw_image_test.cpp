#include "report/draw_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "report/graph/graph_drawing.h"
#include "report/layout/node_layout.h"
#include "report/layout/report_lines.h"
#include "report/loop_report.h"
#include "report/raster/canvas_band.h"
#include "report/raster/freetype_library.h"
#include "report/text/text_draw.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"
#include "support/text_painting.h"
#include "support/text_panel.h"

namespace loopfinder {
namespace {

// Runs in a scratch working directory, since the picture is always written to ./graph.png.
class DrawImage : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    const ScratchDirectory scratch_{"draw_image_test"};
    const std::filesystem::path directory_ = scratch_.path();
    std::filesystem::path previous_;
};

std::string reportOfLines(std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += "x\n";
    }
    return text;
}

TEST_F(DrawImage, ReportTooLongForThePictureStopsBeforeTouchingTheFile) {
    EXPECT_EXIT(draw_image({}, {}, reportOfLines(134196)), testing::ExitedWithCode(101),
                "\narithmetic overflow: [^\n]*134196[^\n]*\n");
    EXPECT_FALSE(std::filesystem::exists(directory_ / "graph.png"));
}

// The picture drawn whole, on one canvas of its full height, as the file must show it.
CanvasBand wholePicture(const NodeList& nodes, const LoopList& loops, const std::string& text) {
    const std::vector<std::string_view> lines = splitReportLines(text);
    CanvasBand canvas =
        makeCanvasBand(kPictureWidth, 0, *pictureHeight(lines.size()), kBackgroundColor);
    const FreeTypeLibrary library = openFreeTypeLibrary();
    DrawingTools tools = *makeDrawingTools(library.get());
    CanvasBand graph = makeCanvasBand(kPictureWidth, 0, kGraphAreaRows, kBackgroundColor);
    EXPECT_FALSE(drawGraphArea(tools, graph, nodes, layOutNodes(nodes), loops));
    std::copy(graph.rgb.begin(), graph.rgb.end(), canvas.rgb.begin());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_FALSE(drawText(tools.text, canvas, lines[k], 20,
                              static_cast<std::int64_t>(830 + 40 * k), 30.0f, kTextColor));
    }
    return canvas;
}

TEST_F(DrawImage, FileShowsThePictureDrawnWhole) {
    const NodeList nodes = {{1, {2}}, {2, {3}}, {3, {1}}};
    const Chain chain = {1, 2, 3};
    const std::string long_line(300, 'W');
    // Lines that repeat the one above, some only within the picture's width, and lines that
    // do not; the bands between and after them are background.
    const std::string text =
        "List of loops:\n" + long_line + "a\n" + long_line + "b\nx\nx\n" + "y\n\nx\n";
    ASSERT_FALSE(draw_image(nodes, {Loop{chain}}, text));
    const std::optional<PngImage> image = readPngImage("graph.png");
    ASSERT_TRUE(image);
    const CanvasBand expected = wholePicture(nodes, {Loop{chain}}, text);
    ASSERT_EQ(image->height, expected.rows);
    EXPECT_TRUE(std::ranges::equal(image->rgb, expected.rgb));
}

// The panel drawn from the loop views, a line as its band comes up, is the report text drawn
// whole; with the loops views of the chain as the search makes them.
TEST_F(DrawImage, PanelFromTheLoopsShowsTheLoopReport) {
    const NodeList nodes = {{1, {2, 3}}, {2, {3}}, {3, {1, 2}}, {12, {1}}};
    const Chain chain = {1, 2, 3, 1, 12, 3, 2};
    const std::span<const NodeId> views(chain);
    const LoopList loops = {Loop{views.subspan(0, 3)}, Loop{views.subspan(1, 3)},
                            Loop{views.subspan(1, 3)}, Loop{views.subspan(3, 4)}};
    ASSERT_FALSE(draw_image(nodes, loops));
    const std::optional<PngImage> image = readPngImage("graph.png");
    ASSERT_TRUE(image);
    const CanvasBand expected = wholePicture(nodes, loops, generate_full_list_to_output(loops));
    ASSERT_EQ(image->height, expected.rows);
    EXPECT_TRUE(std::ranges::equal(image->rgb, expected.rgb));
}

TEST_F(DrawImage, LoopReportTooLongForThePictureStopsBeforeTouchingTheFile) {
    const Chain chain = {1, 2, 3};
    // With the heading, one line more than the picture can hold.
    const LoopList loops(134195, Loop{chain});
    EXPECT_EXIT(draw_image({}, loops), testing::ExitedWithCode(101),
                "\narithmetic overflow: [^\n]*134196[^\n]*\n");
    EXPECT_FALSE(std::filesystem::exists(directory_ / "graph.png"));
}

}  // namespace
}  // namespace loopfinder
