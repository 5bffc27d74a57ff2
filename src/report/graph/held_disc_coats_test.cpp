#include "report/graph/held_disc_coats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace loopfinder {
namespace {

// A caption at (100, 100) reaches the rows of its glyph squares, 81 to 120 here, from its
// anchor's column, 90, on; the disc's other open pixels are set apart as clear.
TEST(HeldDiscCoats, PixelsNoCaptionReachesAreSetApart) {
    const CaptionGeometry geometry{.square = {.side = 40, .headroom = 9}, .grows_rightwards = true};
    const std::vector<std::uint32_t> reached = {openPixel(100, 95, 7), openPixel(81, 90, 7),
                                                openPixel(120, 130, 7)};
    const std::vector<std::uint32_t> clear = {openPixel(100, 89, 7), openPixel(80, 95, 7),
                                              openPixel(121, 95, 7)};
    HeldDiscCoats coats = makeHeldDiscCoats(2);
    coats.reached[1].known = true;
    coats.reached[1].pixels = reached;
    coats.reached[1].pixels.insert(coats.reached[1].pixels.end(), clear.begin(), clear.end());
    setClearPixels(coats, 1, PixelPoint{100, 100}, geometry);
    const auto sorted = [](std::vector<std::uint32_t> pixels) {
        std::sort(pixels.begin(), pixels.end());
        return pixels;
    };
    EXPECT_EQ(sorted(coats.reached[1].pixels), sorted(reached));
    EXPECT_EQ(sorted(coats.clear[1].pixels), sorted(clear));
    EXPECT_TRUE(coats.clear[1].known);
}

// Coats are held only where clear pixels are left open; painting them at once gives what
// painting them one by one gives, and then none are held.
TEST(HeldDiscCoats, HeldCoatsPaintAsOneByOne) {
    const Color color{217, 119, 87};
    HeldDiscCoats coats = makeHeldDiscCoats(2);
    coats.clear[0].known = true;
    coats.clear[1].known = true;
    coats.clear[1].pixels = {openPixel(2, 3, 40), openPixel(4, 1, 200)};
    OpenPixels one_by_one = coats.clear[1];
    EXPECT_FALSE(holdCoat(coats, 0, color));
    for (int layer = 0; layer < 5; ++layer) {
        EXPECT_TRUE(holdCoat(coats, 1, color));
    }
    EXPECT_TRUE(holdsOthers(coats, 0, color));
    EXPECT_TRUE(holdsOthers(coats, 1, Color{1, 2, 3}));
    EXPECT_FALSE(holdsOthers(coats, 1, color));
    FrontToBackCanvas held = makeFrontToBackCanvas(8, 8);
    FrontToBackCanvas each = makeFrontToBackCanvas(8, 8);
    paintHeldCoats(coats, held);
    for (int layer = 0; layer < 5; ++layer) {
        repaintOpenPixels(each, color, 1, one_by_one);
    }
    EXPECT_EQ(std::memcmp(held.pixels.data(), each.pixels.data(),
                          held.pixels.size() * sizeof(FrontToBackCanvas::Pixel)),
              0);
    EXPECT_EQ(coats.layers, 0u);
    EXPECT_FALSE(holdsOthers(coats, 0, color));
}

}  // namespace
}  // namespace loopfinder
