/*
 * Runs the built program on small data files and checks the graph.png it leaves, as well as its
 * exit status and output. The expected picture is 800 pixels wide, with the graph in rows 0 to 799
 * and a text panel below that grows by 40 rows a report line. A test passes its RunResult to
 * readPicture, checks the PNG's form with expectPlainPng, then samples pixels at fixed places and
 * scans rows. The failure tests take away the fonts or block the output path, and compare both
 * streams through expectFailedDrawing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_runner.h"
#include "support/png_image.h"

namespace loopfinder::testing {
namespace {

using Rgb = std::array<std::uint8_t, 3>;
// The checks compare these values exactly, with no tolerance, so a change of palette in the
// program has to be repeated here.
constexpr Rgb kBackground{38, 38, 36};
constexpr Rgb kBase{72, 72, 68};
constexpr Rgb kText{250, 249, 245};
constexpr Rgb kLoop{217, 119, 87};

const std::string kHint = "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace";

// Four nodes with a diagonal and the chain 1, 2, 3, 4, 2: three loops, all four nodes in them.
const std::string kSquareWithDiagonal = "1:2,4\n2:1,3,4\n3:2,4\n4:1,2,3,9\n1,2,3,4,2\n";
// Each node leads to the next and the last to the first; no chain, so no loops.
const std::string kDiamond = "1:2\n2:3\n3:4\n4:1\n";

// Node pixels of four nodes on the circle, in list order.
constexpr std::array<std::array<std::uint32_t, 2>, 4> kFourNodes = {
    {{691, 400}, {399, 108}, {107, 400}, {399, 692}}};

// The folder lasts only while a RunResult or StartedProgram holds it, so `run` must still be alive
// here. An unreadable file fails the test without ending it, and the caller goes on with a default
// PngImage.
PngImage readPicture(const RunResult& run) {
    std::optional<PngImage> image = readPngImage(run.directory + "/graph.png");
    EXPECT_TRUE(image) << "no readable graph.png in " << run.directory;
    return image.value_or(PngImage{});
}

bool rowIsBackground(const PngImage& image, std::uint32_t y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
        if (pixel(image, x, y) != kBackground) {
            return false;
        }
    }
    return true;
}

// The right and bottom bounds are exclusive and the box is cut to the image, so a box past the
// edge is allowed. One pixel of exactly this colour is enough.
bool showsColour(const PngImage& image, std::uint32_t left, std::uint32_t top, std::uint32_t right,
                 std::uint32_t bottom, Rgb colour) {
    for (std::uint32_t y = top; y < bottom && y < image.height; ++y) {
        for (std::uint32_t x = left; x < right && x < image.width; ++x) {
            if (pixel(image, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Colour type 2 with bit depth 8 is plain RGB, three bytes a pixel. The heights used here follow
// 825 + 40 * lines + 75: one report line gives 940 and four give 1060.
void expectPlainPng(const PngImage& image, std::uint32_t height) {
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.bit_depth, 8);
    EXPECT_EQ(image.color_type, 2);
    EXPECT_EQ(image.interlace, 0);
    // Fatal, because front() and back() below need a chunk list that is not empty.
    ASSERT_GE(image.chunks.size(), 3u);
    EXPECT_EQ(image.chunks.front(), "IHDR");
    EXPECT_EQ(image.chunks.back(), "IEND");
    // Whatever stands between the first and last chunk must be IDAT, so an added text or time
    // chunk fails here.
    for (std::size_t k = 1; k + 1 < image.chunks.size(); ++k) {
        EXPECT_EQ(image.chunks[k], "IDAT") << "chunk " << k;
    }
}

// The panel below the graph area: each report line shows in the text colour inside its own
// 40-row step, and the rows between lines are plain background.
void expectReportPanel(const PngImage& image, std::uint32_t lines) {
    // The 25 rows of margin between the graph area and the first report line.
    for (std::uint32_t y = 800; y < 825; ++y) {
        ASSERT_TRUE(rowIsBackground(image, y)) << "row " << y;
    }
    for (std::uint32_t k = 0; k < lines; ++k) {
        // For k = 1 the text lies in rows 865 to 894 and the gap in rows 895 to 904.
        const std::uint32_t top = 825 + 40 * k;  // the glyph squares of line k: 30 rows
        EXPECT_TRUE(showsColour(image, 20, top, 800, top + 30, kText)) << "line " << k;
        for (std::uint32_t y = top + 30; y < top + 40; ++y) {
            ASSERT_TRUE(rowIsBackground(image, y)) << "row " << y;
        }
    }
    // The margin below the last line: with four lines it starts at row 985 and ends at row 1059.
    for (std::uint32_t y = 825 + 40 * lines; y < image.height; ++y) {
        ASSERT_TRUE(rowIsBackground(image, y)) << "row " << y;
    }
}

TEST(Picture, LoopsOverTheGraphAndTheReportBelow) {
    const RunResult run = runProgram({.data_file = kSquareWithDiagonal});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    EXPECT_NE(run.stdout_text.find("\n\nGraph saved to graph.png\nJob done...\n"),
              std::string::npos);
    const PngImage image = readPicture(run);
    expectPlainPng(image, 1060);
    for (const auto [x, y] :
         std::array<std::array<std::uint32_t, 2>, 4>{{{0, 0}, {799, 0}, {0, 1059}, {799, 1059}}}) {
        EXPECT_EQ(pixel(image, x, y), kBackground) << x << ", " << y;
    }
    for (const auto [x, y] : kFourNodes) {
        // Inside the disc and left of the caption's square.
        EXPECT_EQ(pixel(image, x - 20, y), kLoop) << "node at " << x << ", " << y;
        // The box reaches from 10 pixels left of the centre to 29 right of it. For the node at
        // (691, 400) that is columns 681 to 720 and rows 383 to 422, while the disc was sampled at
        // column 671.
        EXPECT_TRUE(showsColour(image, x - 10, y - 17, x + 30, y + 23, kText))
            << "caption of the node at " << x << ", " << y;
    }
    // Halfway between (691, 400) and (399, 108): (691 + 399) / 2 = 545 and (400 + 108) / 2 = 254.
    EXPECT_EQ(pixel(image, 545, 254), kLoop);  // the loop edge from 1 to 2
    expectReportPanel(image, 4);
}

TEST(Picture, GraphWithoutLoops) {
    const RunResult run = runProgram({.data_file = kDiamond});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    const PngImage image = readPicture(run);
    expectPlainPng(image, 940);
    for (const auto [x, y] : kFourNodes) {
        EXPECT_EQ(pixel(image, x - 20, y), kBase) << "node at " << x << ", " << y;
    }
    // Midpoints of the four edges.
    EXPECT_EQ(pixel(image, 545, 254), kBase);
    EXPECT_EQ(pixel(image, 253, 254), kBase);
    EXPECT_EQ(pixel(image, 253, 546), kBase);
    EXPECT_EQ(pixel(image, 545, 546), kBase);
    // The centre of the circle, where both diagonals would cross; the data has neither, so nothing
    // may be drawn there.
    EXPECT_EQ(pixel(image, 399, 400), kBackground);
    EXPECT_FALSE(showsColour(image, 0, 0, 800, 800, kLoop));
    expectReportPanel(image, 1);
}

TEST(Picture, EmptyGraphShowsOnlyTheReport) {
    // Default options write no Data.txt at all, and the run must still end with status 0 and a
    // picture.
    const RunResult run = runProgram({});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    const PngImage image = readPicture(run);
    expectPlainPng(image, 940);
    for (std::uint32_t y = 0; y < 800; ++y) {
        ASSERT_TRUE(rowIsBackground(image, y)) << "row " << y;
    }
    expectReportPanel(image, 1);
}

TEST(Picture, ReplacesAnExistingFile) {
    // The old file is larger than the raw pixels of the new picture, 800 * 940 * 3 = 2,256,000
    // bytes, so writing over it in place without cutting it would leave old bytes at the end.
    const RunResult run =
        runProgram({.data_file = kDiamond, .existing_graph_png = std::string(3'000'000, 'x')});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    expectPlainPng(readPicture(run), 940);
}

// A Fontconfig configuration that knows no fonts at all.
std::string emptyFontConfiguration() {
    // Both statics are made on the first call and kept until the test process ends, so the runs
    // that name this file in FONTCONFIG_FILE find it. The folder has to come first, since the path
    // is built from it.
    static const ScratchDirectory folder("loopfinder-no-fonts");
    static const std::string path = [] {
        const std::string name = folder.file("fonts.conf");
        std::ofstream(name) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        return name;
    }();
    return path;
}

// `before` is the whole expected standard output, so a "Graph saved" line after the failure would
// be caught. `message` has to match the entire second line, not just a part of it.
void expectFailedDrawing(const RunResult& run, const std::string& before,
                         const std::regex& message) {
    EXPECT_EQ(run.exit_status, 101);
    EXPECT_EQ(run.stdout_text, before);
    const std::vector<std::string> lines = linesOf(run.stderr_text);
    // Fatal, since the checks below index three lines.
    ASSERT_EQ(lines.size(), 3u) << run.stderr_text;
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex("thread 'main' stopped at src/main/run\\.cpp:[0-9]+:[0-9]+:")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], message)) << lines[1];
    EXPECT_EQ(lines[2], kHint);
}

TEST(PictureFailure, NoFontStopsAtTheFirstCaption) {
    const RunResult run = runProgram(
        {.data_file = kDiamond, .environment = {{"FONTCONFIG_FILE", emptyFontConfiguration()}}});
    expectFailedDrawing(run, "Starting...\nList of loops:\n\n",
                        std::regex("Failed to draw graph: no font found for the family "
                                   "\"sans-serif\""));
    // The picture drawn up to the failure: every edge and the first node's disc, without its
    // caption; no other disc and no report.
    const PngImage image = readPicture(run);
    expectPlainPng(image, 940);
    EXPECT_EQ(pixel(image, 691 - 20, 400), kBase);
    EXPECT_EQ(pixel(image, 545, 254), kBase);
    EXPECT_EQ(pixel(image, 253, 546), kBase);
    // The second node's disc is missing. The sample is level with that node, whose two edges both
    // run downwards from it, so no edge colours this pixel.
    EXPECT_EQ(pixel(image, 399 - 20, 108), kBackground);
    EXPECT_FALSE(showsColour(image, 0, 0, 800, 940, kText));
    for (std::uint32_t y = 800; y < 940; ++y) {
        ASSERT_TRUE(rowIsBackground(image, y)) << "row " << y;
    }
}

// With no nodes there is no caption to draw, so the first text that needs a font is the report
// line. The picture is still written, at full height and blank.
TEST(PictureFailure, NoFontWithoutNodesStopsAtTheFirstReportLine) {
    // An empty data file, not a missing one, which would add a warning before the stop.
    const RunResult run = runProgram(
        {.data_file = "", .environment = {{"FONTCONFIG_FILE", emptyFontConfiguration()}}});
    expectFailedDrawing(run, "Starting...\nList of loops:\n\n",
                        std::regex("Failed to draw graph: no font found .*"));
    const PngImage image = readPicture(run);
    expectPlainPng(image, 940);
    for (std::uint32_t y = 0; y < 940; ++y) {
        ASSERT_TRUE(rowIsBackground(image, y)) << "row " << y;
    }
}

TEST(PictureFailure, FileThatCannotBeWritten) {
    const RunResult run = runProgram({.data_file = kDiamond, .graph_png_is_directory = true});
    // The picture is not read here, because graph.png is the directory itself. The pattern leaves
    // the text around the path open and fixes only the file name and the system's error text.
    expectFailedDrawing(run, "Starting...\nList of loops:\n\n",
                        std::regex("Failed to draw graph: .*graph\\.png.*Is a directory.*"));
}

}  // namespace
}  // namespace loopfinder::testing
