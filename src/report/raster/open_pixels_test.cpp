#include "report/raster/open_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "report/raster/canvas_pixels.h"

namespace loopfinder {
namespace {

// A random shape of a few rows: runs of random coverage, partly beyond the canvas edges, with
// gaps and full runs, as FreeType gives them.
Coverage randomShape(std::mt19937& random) {
    Coverage shape;
    std::uniform_int_distribution<int> coverage(0, 255);
    const int rows = std::uniform_int_distribution<int>(1, 6)(random);
    for (int y = -2; y < rows; ++y) {
        int x = std::uniform_int_distribution<int>(-4, 8)(random);
        for (int run = std::uniform_int_distribution<int>(1, 12)(random); run > 0; --run) {
            const int length = std::uniform_int_distribution<int>(1, 4)(random);
            const int level = random() % 4 == 0 ? 255 : coverage(random);
            shape.spans.push_back(CoverageSpan{x, y, length, static_cast<std::uint8_t>(level)});
            x += length + std::uniform_int_distribution<int>(0, 2)(random);
        }
    }
    indexCoverageRows(shape);
    return shape;
}

// The shape's first painting at its place keeps its open pixels; each later one repaints them.
void paintAgain(FrontToBackCanvas& canvas, const Coverage& shape, std::int64_t dx, std::int64_t dy,
                Color color, OpenPixels& open) {
    if (open.known) {
        repaintOpenPixels(canvas, color, 1, open);
    } else {
        paintUnderKeepingOpen(canvas, shape, dx, dy, color, open);
    }
}

bool samePixels(const FrontToBackCanvas& a, const FrontToBackCanvas& b) {
    return a.opaque == b.opaque && a.pixels.size() == b.pixels.size() &&
           std::memcmp(a.pixels.data(), b.pixels.data(),
                       a.pixels.size() * sizeof(FrontToBackCanvas::Pixel)) == 0;
}

// Painting a shape again and again by the pixels it left open gives the very floats that
// painting it whole each time gives, while other shapes come in between and settle pixels; the
// first painting by rows or by grid, on the canvas or partly beyond its edges.
TEST(OpenPixels, PaintingAgainByOpenPixelsEqualsPaintingWhole) {
    std::mt19937 random(20261214);
    const Color colors[] = {{72, 72, 68}, {250, 249, 245}, {217, 119, 87}};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        FrontToBackCanvas whole = makeFrontToBackCanvas(70, 9);
        FrontToBackCanvas again = makeFrontToBackCanvas(70, 9);
        Coverage repeated = randomShape(random);
        // Half the shapes are first painted by their grid.
        if (round % 2 == 0) {
            gridCoverage(repeated);
        }
        const Coverage between = randomShape(random);
        const std::int64_t dx = std::uniform_int_distribution<int>(-70, 70)(random);
        const std::int64_t dy = std::uniform_int_distribution<int>(-3, 6)(random);
        OpenPixels open;
        for (int layer = 0; layer < 300; ++layer) {
            const Color color = colors[random() % 3];
            if (random() % 5 == 0) {
                const std::int64_t bx = std::uniform_int_distribution<int>(-2, 8)(random);
                const std::int64_t by = std::uniform_int_distribution<int>(-2, 6)(random);
                paintUnder(whole, between, bx, by, color);
                paintUnder(again, between, bx, by, color);
            }
            paintUnder(whole, repeated, dx, dy, color);
            paintAgain(again, repeated, dx, dy, color, open);
            ASSERT_TRUE(samePixels(whole, again)) << "layer " << layer;
        }
    }
}

// Coats held back and painted at once give the floats of painting them one at a time, a few
// coats one pixel after the other, many on pixels side by side; with any colour below and with
// only the edges' colours below, which settles pixels sooner.
TEST(OpenPixels, RepeatedCoatsEqualPaintingAgainEachTime) {
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        FrontToBackCanvas each = makeFrontToBackCanvas(12, 9);
        FrontToBackCanvas held = makeFrontToBackCanvas(12, 9);
        if (round % 2 == 1) {
            narrowWhatComesBelow(each, {72, 72, 68}, {250, 249, 245});
            narrowWhatComesBelow(held, {72, 72, 68}, {250, 249, 245});
        }
        const Coverage shape = randomShape(random);
        const Coverage between = randomShape(random);
        OpenPixels open_each;
        OpenPixels open_held;
        for (int batch = 0; batch < 5; ++batch) {
            const Color color{static_cast<std::uint8_t>(random()), 72, 68};
            const std::uint32_t layers =
                std::uniform_int_distribution<std::uint32_t>(1, 400)(random);
            if (!open_held.known) {
                paintUnderKeepingOpen(held, shape, 2, 1, color, open_held);
                repaintOpenPixels(held, color, layers - 1, open_held);
            } else {
                repaintOpenPixels(held, color, layers, open_held);
            }
            for (std::uint32_t layer = 0; layer < layers; ++layer) {
                paintAgain(each, shape, 2, 1, color, open_each);
            }
            ASSERT_TRUE(samePixels(each, held)) << "batch " << batch;
            paintUnder(each, between, 1, 2, color);
            paintUnder(held, between, 1, 2, color);
        }
    }
}

// The table the compiler works out holds what the processor computes at run time.
TEST(OpenPixels, OpacityTableIsEachLevelDividedAtRunTime) {
    for (int level = 0; level < 256; ++level) {
        volatile double divisor = 255.0;  // kept out of the compiler's reach
        const auto expected = static_cast<float>(static_cast<double>(level) / divisor);
        EXPECT_EQ(
            std::memcmp(&kOpacity[static_cast<std::size_t>(level)], &expected, sizeof expected), 0)
            << level;
    }
}

}  // namespace
}  // namespace loopfinder
