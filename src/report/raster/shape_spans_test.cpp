/*
 * Checks stroke corners against a plain std::round formula, and the rendered strokes and discs by
 * reading their spans back. The corner test needs no FreeType; the others share a fixture that
 * supplies the library. Each rendering test starts from an empty span list, since the functions
 * under test append, and then probes single pixels or sums the covered area.
 */
#include "report/raster/shape_spans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "report/raster/freetype_library.h"

namespace loopfinder {
namespace {

constexpr PixelBox kPicture{0, 0, 800, 800};

// A pixel that no span holds reads as 0. Coverage is summed rather than taken from the first hit,
// so a pixel emitted twice would show up as more than 255 instead of passing unnoticed.
int coverageAt(const CoverageSpans& spans, std::int32_t x, std::int32_t y) {
    int total = 0;
    for (const CoverageSpan& span : spans) {
        if (span.y == y && x >= span.x && x < span.x + span.length) {
            total += span.coverage;
        }
    }
    return total;
}

// Area in pixels, with partly covered ones counted by their share: a span of length 10 at coverage
// 51 adds 10 * 0.2 = 2.
double coveredArea(const CoverageSpans& spans) {
    double area = 0;
    for (const CoverageSpan& span : spans) {
        area += span.length * (span.coverage / 255.0);
    }
    return area;
}

// The corners as the plain formula gives them, with std::round.
std::array<PixelPoint, 4> cornersByFormula(PixelPoint a, PixelPoint b, std::uint32_t width) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ox = -dy / length * (width / 2.0);
    const double oy = dx / length * (width / 2.0);
    const auto at = [](PixelPoint p, double x, double y) {
        return PixelPoint{static_cast<std::int32_t>(std::round(p.x + x)),
                          static_cast<std::int32_t>(std::round(p.y + y))};
    };
    // The order must match that of strokeCorners, because the arrays are compared element by
    // element.
    return {at(a, ox, oy), at(b, ox, oy), at(b, -ox, -oy), at(a, -ox, -oy)};
}

TEST(StrokeCorners, RoundHalvesAwayFromZeroAsTheFormulaDoes) {
    // Upright and level strokes of odd width put corners on exact halves, either side of zero.
    EXPECT_EQ(strokeCorners({0, 0}, {0, 10}, 5),
              (std::array<PixelPoint, 4>{{{-3, 0}, {-3, 10}, {3, 10}, {3, 0}}}));
    // Running left makes the offset (0, -2.5): 1 - 2.5 = -1.5 rounds to -2, and 1 + 2.5 = 3.5
    // rounds to 4.
    EXPECT_EQ(strokeCorners({4, 1}, {-6, 1}, 5),
              (std::array<PixelPoint, 4>{{{4, -2}, {-6, -2}, {-6, 4}, {4, 4}}}));
    // The fixed seed repeats the same cases on each run. Coordinates from -50 to 850 take in
    // negative values, where rounding away from zero differs from rounding up.
    std::mt19937 random(3);
    std::uniform_int_distribution<std::int32_t> coordinate(-50, 850);
    for (int k = 0; k < 100000; ++k) {
        const PixelPoint a{coordinate(random), coordinate(random)};
        const PixelPoint b{coordinate(random), coordinate(random)};
        const std::uint32_t width = 4 + k % 2;
        // Equal ends have no normal, and both formulas would divide by zero.
        if (a != b) {
            ASSERT_EQ(strokeCorners(a, b, width), cornersByFormula(a, b, width));
        }
    }
}

// GoogleTest builds a new fixture object for each test, so each one opens its own library.
class ShapeSpans : public testing::Test {
  protected:
    FreeTypeLibrary library = openFreeTypeLibrary();
};

TEST_F(ShapeSpans, AxisParallelStrokesAreCrispAndEndFlat) {
    struct Case {
        PixelPoint a, b;
        std::uint32_t width;
        // Both bounds are inclusive, hence 401 for a side that lies on the pixel boundary 402.
        std::int32_t first_covered, last_covered;  // rows (horizontal) or columns (vertical)
    };
    // Corners lie on pixel boundaries, rounded halves away from zero: 400 ± 2.5 gives 398 and
    // 403, so a width-5 stroke is centred on its pixels and a width-4 one on their corners,
    // whichever way it runs.
    const Case cases[] = {
        {{100, 400}, {300, 400}, 4, 398, 401},  //
        {{300, 400}, {100, 400}, 4, 398, 401},  //
        {{100, 400}, {300, 400}, 5, 398, 402},  //
        {{200, 100}, {200, 300}, 4, 198, 201},  //
        {{200, 300}, {200, 100}, 5, 198, 202},
    };
    for (const Case& c : cases) {
        CoverageSpans spans;
        ASSERT_TRUE(strokeSpans(library.get(), c.a, c.b, c.width, kPicture, spans));
        const bool horizontal = c.a.y == c.b.y;
        // Halfway along the stroke, far from both ends, so only the sides decide the coverage.
        const std::int32_t mid = horizontal ? (c.a.x + c.b.x) / 2 : (c.a.y + c.b.y) / 2;
        const auto at = [&](std::int32_t across, std::int32_t along) {
            return horizontal ? coverageAt(spans, along, across) : coverageAt(spans, across, along);
        };
        // Two pixels beyond either side are probed as well, so a stroke that is too wide or has
        // blurred sides fails.
        for (std::int32_t across = c.first_covered - 2; across <= c.last_covered + 2; ++across) {
            const bool inside = across >= c.first_covered && across <= c.last_covered;
            EXPECT_EQ(at(across, mid), inside ? 255 : 0)
                << "width " << c.width << " from (" << c.a.x << ", " << c.a.y << "), at " << across;
        }
        // The ends lie on pixel boundaries too. A stroke from 100 to 300 covers pixels 100 to 299
        // whichever way it runs, so the pixel at high_end is already outside.
        const std::int32_t low_end = horizontal ? std::min(c.a.x, c.b.x) : std::min(c.a.y, c.b.y);
        const std::int32_t high_end = horizontal ? std::max(c.a.x, c.b.x) : std::max(c.a.y, c.b.y);
        EXPECT_EQ(at(c.first_covered, low_end), 255);
        EXPECT_EQ(at(c.first_covered, low_end - 1), 0);
        EXPECT_EQ(at(c.first_covered, high_end - 1), 255);
        EXPECT_EQ(at(c.first_covered, high_end), 0);
    }
}

TEST_F(ShapeSpans, DiagonalStrokeCoversItsQuadrilateral) {
    CoverageSpans spans;
    ASSERT_TRUE(strokeSpans(library.get(), {100, 100}, {400, 400}, 4, kPicture, spans));
    // Offsets of ±1.414 round to ±1 in each axis: a band 2√2 wide along a 300√2 diagonal.
    EXPECT_NEAR(coveredArea(spans), 300 * std::sqrt(2.0) * 2 * std::sqrt(2.0), 3.0);
    // The band holds the points where x - y lies between -2 and 2. Pixel (250, 250) spans -1 to 1
    // and is full; pixel (260, 250) spans 9 to 11 and is empty.
    EXPECT_EQ(coverageAt(spans, 250, 250), 255);
    EXPECT_EQ(coverageAt(spans, 260, 250), 0);
}

// Both directions of an edge are drawn as one shape, which relies on this.
TEST_F(ShapeSpans, StrokeCoverageDoesNotDependOnDirection) {
    // Slanted, nearly upright and one-pixel-long strokes, where the corners are rounded from
    // fractional offsets.
    const PixelPoint ends[][2] = {{{691, 400}, {253, 147}},
                                  {{107, 400}, {545, 653}},
                                  {{399, 108}, {400, 692}},
                                  {{120, 300}, {121, 301}}};
    for (const auto& [a, b] : ends) {
        for (const std::uint32_t width : {4u, 5u}) {
            CoverageSpans forwards;
            CoverageSpans backwards;
            ASSERT_TRUE(strokeSpans(library.get(), a, b, width, kPicture, forwards));
            ASSERT_TRUE(strokeSpans(library.get(), b, a, width, kPicture, backwards));
            // Two empty results would compare equal, so the stroke must have drawn something.
            EXPECT_FALSE(forwards.empty());
            EXPECT_EQ(forwards, backwards) << a.x << ", " << a.y << " to " << b.x << ", " << b.y;
        }
    }
}

TEST_F(ShapeSpans, StrokeWithEqualEndsDrawsNothing) {
    CoverageSpans spans;
    // Drawing nothing still counts as success; false would signal a failure to the caller.
    ASSERT_TRUE(strokeSpans(library.get(), {300, 300}, {300, 300}, 5, kPicture, spans));
    EXPECT_TRUE(spans.empty());
}

TEST_F(ShapeSpans, StrokeIsClipped) {
    CoverageSpans spans;
    // The clip ends halfway along the stroke, and its right edge is exclusive: column 199 is the
    // last one drawn.
    ASSERT_TRUE(strokeSpans(library.get(), {100, 400}, {300, 400}, 4, {0, 0, 200, 800}, spans));
    EXPECT_EQ(coverageAt(spans, 199, 400), 255);
    EXPECT_EQ(coverageAt(spans, 200, 400), 0);
}

TEST_F(ShapeSpans, DiscIsRoundAboutThePixelCentre) {
    CoverageSpans spans;
    ASSERT_TRUE(discSpans(library.get(), 30.0, spans));
    // Within a few pixels of π·30²; a radius off by a pixel would miss it by 190.
    EXPECT_NEAR(coveredArea(spans), std::numbers::pi * 30 * 30, 5.0);
    EXPECT_EQ(coverageAt(spans, 0, 0), 255);
    // Measured from the centre, this pixel spans 28.5 to 29.5 and lies wholly inside the radius.
    // The next spans 29.5 to 30.5 and is cut in half, hence about 128, and the one after starts
    // beyond the edge.
    EXPECT_EQ(coverageAt(spans, 29, 0), 255);
    EXPECT_NEAR(coverageAt(spans, 30, 0), 128, 8);
    EXPECT_EQ(coverageAt(spans, 31, 0), 0);
    EXPECT_EQ(coverageAt(spans, 20, 20), 255);  // its far corner is 20.5·√2 = 29.0 from the centre
    // For radius 30 these bounds are exactly the pixels of the box that discSpans renders into.
    for (std::int32_t y = -32; y <= 32; ++y) {
        for (std::int32_t x = -32; x <= 32; ++x) {
            // Mirror images about the pixel's centre.
            ASSERT_NEAR(coverageAt(spans, x, y), coverageAt(spans, -x, y), 2) << x << ", " << y;
            // Swapping x and y mirrors about the diagonal. Together with the left-right check this
            // ties all eight octants to one another, within the small tolerance left for
            // fixed-point rounding.
            ASSERT_NEAR(coverageAt(spans, x, y), coverageAt(spans, y, x), 2) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace loopfinder
