/*
 * Checks the hidden verdicts of shape culling against canvases whose opaque areas are known. The
 * tests paint fully covered boxes to close chosen tiles or pixels, ask for a verdict, and compare
 * it with the tiles or pixels that the shape's rasterised spans, or tiles worked out by hand,
 * reach. Two kinds of check alternate: exact ones, where one tile row or column left open must
 * turn the verdict, and random ones, where a hidden verdict must hold for the pixels the stroke
 * covers. Painting only adds opacity, so a case that needs an open area starts from a new canvas.
 */
#include "report/raster/shape_culling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "report/raster/canvas_pixels.h"
#include "report/raster/freetype_library.h"
#include "report/raster/shape_spans.h"

namespace loopfinder {
namespace {

// The same size as the 800 by 800 canvases below, 100 tiles of 8 pixels a side, so spans and
// canvas share their coordinates.
constexpr PixelBox kPicture{0, 0, 800, 800};

// Paints the box fully covered, which makes its pixels opaque.
void coverBox(FrontToBackCanvas& canvas, PixelBox box) {
    // Right and bottom are exclusive, so a box with top equal to bottom gives no spans and paints
    // nothing; the tests below rely on that when a stroke reaches a single tile row.
    Coverage cover;
    for (std::int32_t y = box.top; y < box.bottom; ++y) {
        cover.spans.push_back(CoverageSpan{box.left, y, box.right - box.left, 255});
    }
    indexCoverageRows(cover);
    paintUnder(canvas, cover, 0, 0, Color{1, 2, 3});
}

// Asks about one tile by passing the half-open range [tile, tile + 1).
bool tileFinal(const FrontToBackCanvas& canvas, std::uint32_t tile_row, std::int64_t tile) {
    return tilesFinal(canvas, tile_row, tile, tile + 1);
}

// The tile rows and columns that a shape's coverage reaches.
PixelBox tilesReached(const CoverageSpans& spans, std::int64_t dx, std::int64_t dy) {
    // Starts as an inverted box that the first covered span replaces through min and max; bottom
    // and right are exclusive. Without a covered span it stays inverted.
    PixelBox tiles{1 << 20, 1 << 20, -1, -1};
    for (const CoverageSpan& span : spans) {
        // A span of coverage 0 changes no pixel, so its tiles need not be final for the shape to
        // be hidden.
        if (span.coverage == 0) {
            continue;
        }
        const auto row = static_cast<std::int32_t>((span.y + dy) / kTileSize);
        tiles.top = std::min(tiles.top, row);
        tiles.bottom = std::max(tiles.bottom, row + 1);
        tiles.left = std::min(tiles.left, static_cast<std::int32_t>((span.x + dx) / kTileSize));
        // The last pixel is x + length - 1: columns 10 to 15 end in tile 1 and give right = 2,
        // whereas dividing 16 would count tile 2 as well.
        tiles.right =
            std::max(tiles.right,
                     static_cast<std::int32_t>((span.x + dx + span.length - 1) / kTileSize + 1));
    }
    return tiles;
}

TEST(FinalTiles, ATileIsFinalOnceEachOfItsPixelsIsOpaque) {
    FrontToBackCanvas canvas = makeFrontToBackCanvas(800, 800);
    // Covers columns 3 to 28 and rows 5 to 23, so the tiles around the wholly covered ones are
    // partly painted and must still count as open.
    coverBox(canvas, PixelBox{3, 5, 29, 24});
    for (std::uint32_t tile_row = 0; tile_row < 4; ++tile_row) {
        for (std::int64_t tile = 0; tile < 5; ++tile) {
            // Columns 8..23 and rows 8..23 are the tiles wholly inside.
            const bool inside = tile >= 1 && tile <= 2 && tile_row >= 1 && tile_row <= 2;
            EXPECT_EQ(tileFinal(canvas, tile_row, tile), inside) << tile_row << ", " << tile;
        }
    }
    // A pixel made opaque by many faint layers counts as well.
    Coverage faint;
    // Columns 32 to 39 and rows 0 to 7 are exactly tile 4 of tile row 0, which the box above,
    // ending at column 28, leaves untouched.
    for (std::int32_t y = 0; y < 8; ++y) {
        faint.spans.push_back(CoverageSpan{32, y, 8, 128});
    }
    indexCoverageRows(faint);
    EXPECT_FALSE(tileFinal(canvas, 0, 4));
    // Each coat at 128 of 255 lets about 0.498 of the light through, so ten leave about 0.0009 of
    // it.
    for (int layer = 0; layer < 10; ++layer) {
        paintUnder(canvas, faint, 0, 0, Color{200, 200, 200});
    }
    EXPECT_TRUE(tileFinal(canvas, 0, 4));
}

TEST(FinalTiles, PixelsBeyondTheCanvasCountAsOpaque) {
    // 20 by 12 pixels make three tiles by two, the last column and row of tiles being cut off by
    // the canvas edge. Tile 2 of tile row 1 has just 4 by 4 pixels on the canvas.
    FrontToBackCanvas canvas = makeFrontToBackCanvas(20, 12);
    EXPECT_FALSE(tileFinal(canvas, 1, 2));
    coverBox(canvas, PixelBox{16, 8, 20, 12});
    EXPECT_TRUE(tileFinal(canvas, 1, 2));
    EXPECT_FALSE(tileFinal(canvas, 1, 1));
    // Beyond the last word of a row there is nothing to draw.
    EXPECT_TRUE(tilesFinal(canvas, 0, 3, 8));
    // The one block holds the six tiles of the canvas and tiles beyond it.
    coverBox(canvas, PixelBox{0, 0, 20, 11});
    // Row 11 is still open in columns 0 to 15, and that is enough to keep the whole block of 8 by
    // 8 tiles from being final.
    EXPECT_FALSE(blocksFinal(canvas, 0, 0, 1));
    coverBox(canvas, PixelBox{0, 11, 20, 12});
    EXPECT_TRUE(blocksFinal(canvas, 0, 0, 1));
}

class ShapeCulling : public testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no FreeType state passes from one test to
    // the next.
    FreeTypeLibrary library = openFreeTypeLibrary();
};

// The ends and width go unchanged to both strokeSpans and strokeCorners, so the quadrilateral
// judged belongs to the stroke rasterised.
struct StrokeCase {
    PixelPoint a, b;
    std::uint32_t width;
};

// The directions matter because quadSides skips level sides and turns the others to run downward;
// the leftward stroke checks that swapping the ends does no harm.
const std::vector<StrokeCase> kStrokes = {
    {{100, 100}, {700, 100}, 4},  // flat, on tile boundaries
    {{100, 101}, {700, 103}, 4},  // nearly flat
    {{403, 50}, {403, 790}, 5},   // upright
    {{691, 400}, {107, 400}, 5},  // leftwards
    {{120, 700}, {690, 95}, 4},   // diagonal
    {{399, 108}, {407, 692}, 4},  // steep
    {{5, 3}, {795, 797}, 5},      // corner to corner
    {{300, 300}, {305, 309}, 4},  // short
};

// Bounds the verdict from both sides: it must not be given while a reached tile row is open, nor
// withheld once the reached rows are covered, even with open tiles right beside them.
TEST_F(ShapeCulling, AStrokeIsHiddenByItsOwnTileRowsAndNotByOneRowLess) {
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(testing::Message()
                     << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
        CoverageSpans spans;
        ASSERT_TRUE(strokeSpans(library.get(), c.a, c.b, c.width, kPicture, spans));
        const PixelBox tiles = tilesReached(spans, 0, 0);
        const auto corners = strokeCorners(c.a, c.b, c.width);
        for (const bool drop_top : {false, true}) {
            FrontToBackCanvas canvas = makeFrontToBackCanvas(800, 800);
            EXPECT_FALSE(quadHidden(canvas, corners));
            // Leaves out either the first or the last tile row reached. For tile rows 12 to 14,
            // dropping the top covers pixel rows 104 to 119, dropping the bottom 96 to 111.
            const std::int32_t top = (tiles.top + (drop_top ? 1 : 0)) * kTileSize;
            const std::int32_t bottom = (tiles.bottom - (drop_top ? 0 : 1)) * kTileSize;
            coverBox(canvas, PixelBox{0, top, 800, bottom});
            EXPECT_FALSE(quadHidden(canvas, corners)) << "one tile row short";
            coverBox(canvas, PixelBox{0, tiles.top * static_cast<std::int32_t>(kTileSize), 800,
                                      tiles.bottom * static_cast<std::int32_t>(kTileSize)});
            EXPECT_TRUE(quadHidden(canvas, corners));
        }
    }
}

// Checks one direction only: a verdict of not hidden may be overcautious, which costs time, but a
// wrong hidden verdict would lose pixels from the picture.
TEST_F(ShapeCulling, AHiddenVerdictNeverSkipsAPixelThatCouldShow) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> coordinate(0, 799);
    int hidden = 0;
    for (int round = 0; round < 300; ++round) {
        FrontToBackCanvas canvas = makeFrontToBackCanvas(800, 800);
        // Wide opaque boxes with gaps between them.
        for (int box = 0; box < 6; ++box) {
            // Halving keeps left and top within 0 to 399, so a box 400 pixels wide and high stays
            // on the canvas.
            const std::int32_t left = coordinate(random) / 2;
            const std::int32_t top = coordinate(random) / 2;
            coverBox(canvas, PixelBox{left, top, left + 400, top + 400});
        }
        const PixelPoint a{coordinate(random), coordinate(random)};
        const PixelPoint b{coordinate(random), coordinate(random)};
        // Two equal ends give the stroke no direction from which to take its corners.
        if (a == b) {
            continue;
        }
        const std::uint32_t width = 4 + round % 2;
        if (!quadHidden(canvas, strokeCorners(a, b, width))) {
            continue;
        }
        ++hidden;
        CoverageSpans spans;
        ASSERT_TRUE(strokeSpans(library.get(), a, b, width, kPicture, spans));
        for (const CoverageSpan& span : spans) {
            for (std::int32_t x = span.x; x < span.x + span.length; ++x) {
                // Stricter than asking whether the pixel is opaque: quadHidden answers by tiles,
                // so the whole tile around the pixel must be final.
                ASSERT_TRUE(tileFinal(canvas, static_cast<std::uint32_t>(span.y) / kTileSize,
                                      x / kTileSize))
                    << a.x << "," << a.y << " to " << b.x << "," << b.y << " at " << x << ","
                    << span.y;
            }
        }
    }
    // Keeps the test from passing with hardly a hidden stroke to check. The seed is fixed, but
    // uniform_int_distribution may draw other numbers under another standard library, so the bound
    // is no exact count.
    EXPECT_GT(hidden, 20);
}

// Pixel by pixel: boxes that do not keep to the tiles, with gaps of one pixel, hide strokes
// the tiles cannot; a hidden verdict must hold for every pixel the stroke covers at all.
TEST_F(ShapeCulling, APixelHiddenVerdictNeverSkipsAPixelThatCouldShow) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> coordinate(0, 799);
    int hidden_by_pixels_only = 0;
    // Fully opaque and never painted again, so one canvas serves all rounds: whatever the stroke,
    // the verdict on it must be hidden.
    FrontToBackCanvas covered = makeFrontToBackCanvas(800, 800);
    coverBox(covered, PixelBox{0, 0, 800, 800});
    for (int round = 0; round < 200; ++round) {
        // Holes of one pixel, anywhere.
        Coverage holes_left;
        FrontToBackCanvas open = makeFrontToBackCanvas(800, 800);
        std::vector<PixelPoint> holes;
        for (int hole = 0; hole < 30; ++hole) {
            holes.push_back(PixelPoint{coordinate(random), coordinate(random)});
        }
        // The canvas only ever becomes more opaque, so holes are made by painting everything
        // but them.
        for (std::int32_t y = 0; y < 800; ++y) {
            std::vector<std::int32_t> xs;
            for (const PixelPoint& hole : holes) {
                if (hole.y == y) {
                    xs.push_back(hole.x);
                }
            }
            // The sweep below moves only rightward, so it needs the holes of the row in ascending
            // order.
            std::sort(xs.begin(), xs.end());
            std::int32_t x = 0;
            for (const std::int32_t gap : xs) {
                if (gap > x) {
                    holes_left.spans.push_back(CoverageSpan{x, y, gap - x, 255});
                }
                // The maximum and the test above handle holes that coincide or touch. Holes at 5,
                // 5 and 9 give spans 0 to 4, 6 to 8 and 10 to 799; the second 5 adds nothing.
                x = std::max(x, gap + 1);
            }
            // A hole in column 799 leaves x at 800, and no empty span is added.
            if (x < 800) {
                holes_left.spans.push_back(CoverageSpan{x, y, 800 - x, 255});
            }
        }
        indexCoverageRows(holes_left);
        paintUnder(open, holes_left, 0, 0, Color{1, 2, 3});
        const PixelPoint a{coordinate(random), coordinate(random)};
        const PixelPoint b{coordinate(random), coordinate(random)};
        if (a == b) {
            continue;
        }
        const std::uint32_t width = 4 + round % 2;
        const std::array<PixelPoint, 4> corners = strokeCorners(a, b, width);
        EXPECT_TRUE(quadPixelsHidden(covered, corners));
        if (!quadPixelsHidden(open, corners)) {
            continue;
        }
        // Counts strokes that the pixel test hides while the tile test does not, which is the gain
        // the dearer test is there for.
        hidden_by_pixels_only += quadHidden(open, corners) ? 0 : 1;
        CoverageSpans spans;
        ASSERT_TRUE(strokeSpans(library.get(), a, b, width, kPicture, spans));
        for (const CoverageSpan& span : spans) {
            for (std::int32_t x = span.x; x < span.x + span.length && span.coverage > 0; ++x) {
                // The holes are the canvas's only pixels that are not opaque, so a hidden stroke
                // must cover none of them.
                ASSERT_TRUE(
                    std::none_of(holes.begin(), holes.end(),
                                 [&](PixelPoint hole) { return hole.x == x && hole.y == span.y; }))
                    << a.x << "," << a.y << " to " << b.x << "," << b.y << " at " << x << ","
                    << span.y;
            }
        }
    }
    EXPECT_GT(hidden_by_pixels_only, 15);
}

TEST_F(ShapeCulling, ADiscIsHiddenByItsOwnTileRowsAndNotByOneRowLess) {
    Coverage disc;
    ASSERT_TRUE(discSpans(library.get(), 30.0, disc.spans));
    // coverageHidden reads the rows, not the spans, and returns true for a shape without rows, so
    // the index has to be made before it is asked.
    indexCoverageRows(disc);
    for (const PixelPoint centre :
         {PixelPoint{400, 400}, PixelPoint{13, 795}, PixelPoint{691, 3}}) {
        const PixelBox tiles = tilesReached(disc.spans, centre.x, centre.y);
        for (const bool drop_top : {false, true}) {
            FrontToBackCanvas canvas = makeFrontToBackCanvas(800, 800);
            // Clamped to the canvas's tile rows 0 to 99, since rows outside are skipped by
            // coverageHidden. The disc about row 795 reaches tile row 103; dropping that one would
            // leave nothing open on the canvas, and the disc would rightly be hidden.
            const std::int32_t top = (std::max(tiles.top, 0) + (drop_top ? 1 : 0)) * kTileSize;
            const std::int32_t bottom =
                (std::min(tiles.bottom, 100) - (drop_top ? 0 : 1)) * kTileSize;
            coverBox(canvas, PixelBox{0, top, 800, bottom});
            EXPECT_FALSE(coverageHidden(canvas, disc, centre.x, centre.y))
                << centre.x << "," << centre.y << " one tile row short";
            coverBox(canvas, PixelBox{0, 0, 800, 800});
            EXPECT_TRUE(coverageHidden(canvas, disc, centre.x, centre.y));
        }
    }
}

// Takes the expected tiles from hand-worked numbers instead of a rasterised shape, and tests
// columns as well as rows.
TEST(CircleCulling, ACircleIsHiddenByTheTilesItReachesAndNotByOneRowOrColumnLess) {
    struct Case {
        double x, y, radius;
        PixelBox tiles;  // the tile rows and columns the circle reaches
    };
    const std::vector<Case> cases = {
        // Rows 299.5..500.5 and columns 299.5..500.5: tiles 37..62 both ways.
        {400, 400, 100.5, {37, 37, 63, 63}},
        // Rows 292..308: tiles 36..38; columns 100..116: tiles 12..14.
        {108, 300, 8, {12, 36, 15, 39}},
        // Reaching past the canvas: only the tiles inside count.
        {5, 795, 20, {0, 96, 4, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " radius " << c.radius);
        const auto pixels = [](std::int32_t tiles) {
            return tiles * static_cast<std::int32_t>(kTileSize);
        };
        const PixelBox all{pixels(c.tiles.left), pixels(c.tiles.top), pixels(c.tiles.right),
                           pixels(c.tiles.bottom)};
        // Each box leaves one tile, 8 pixels, open along one side of the reached area.
        const std::vector<PixelBox> short_by_one = {
            {all.left, all.top + 8, all.right, all.bottom},
            {all.left, all.top, all.right, all.bottom - 8},
            {all.left + 8, all.top, all.right, all.bottom},
            {all.left, all.top, all.right - 8, all.bottom},
        };
        for (const PixelBox& box : short_by_one) {
            FrontToBackCanvas canvas = makeFrontToBackCanvas(800, 800);
            coverBox(canvas, box);
            // For the circle about (108, 300) with the top tile row open, the band of rows 288 to
            // 295 comes within 4 rows of the centre, where the reach is √(64 − 16), about 6.9.
            // Columns 101 to 114 are then tested, tiles 12 to 14, and found open.
            EXPECT_FALSE(circleHidden(canvas, c.x, c.y, c.radius))
                << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
        }
        FrontToBackCanvas canvas = makeFrontToBackCanvas(800, 800);
        coverBox(canvas, all);
        EXPECT_TRUE(circleHidden(canvas, c.x, c.y, c.radius));
    }
}

}  // namespace
}  // namespace loopfinder
