#include "report/graph/shape_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace loopfinder {
namespace {

// One shape at one place has one set of open pixels, wherever the look-up finds it: among the
// recent places or, once those were taken by others, in the table.
TEST(ShapeMemory, OneShapeAtOnePlaceHasOneSetOfOpenPixels) {
    const Coverage glyph;
    const Coverage disc;
    ShapeMemory memory = makeShapeMemory(100000, 1000);
    OpenPixels* first = rememberedOpenPixels(memory, {&glyph, 3, 4});
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->known);
    EXPECT_EQ(rememberedOpenPixels(memory, {&glyph, 3, 4}), first);
    std::vector<OpenPixels*> others;
    for (std::int64_t dx = 0; dx < 5000; ++dx) {
        others.push_back(rememberedOpenPixels(memory, {&disc, dx, 4}));
    }
    EXPECT_EQ(rememberedOpenPixels(memory, {&glyph, 3, 4}), first);
    EXPECT_NE(rememberedOpenPixels(memory, {&glyph, 4, 3}), first);
    for (std::int64_t dx = 0; dx < 5000; ++dx) {
        ASSERT_EQ(rememberedOpenPixels(memory, {&disc, dx, 4}), others[dx]);
        ASSERT_NE(others[dx], first);
    }
}

// Past either bound, a shape at a new place is not remembered; the places painted before still
// are.
TEST(ShapeMemory, PastItsBoundsOnlyPaintedPlacesAreRemembered) {
    const Coverage glyph;
    struct Case {
        std::size_t most_places;
        std::size_t most_pixels;
    };
    for (const Case bounds : {Case{2, 1000}, Case{1000, 3}}) {
        SCOPED_TRACE(bounds.most_places);
        ShapeMemory memory = makeShapeMemory(bounds.most_places, bounds.most_pixels);
        OpenPixels* painted = rememberedOpenPixels(memory, {&glyph, 1, 0});
        ASSERT_NE(painted, nullptr);
        ASSERT_NE(rememberedOpenPixels(memory, {&glyph, 2, 0}), nullptr);
        painted->known = true;
        painted->pixels = {1, 2, 3};
        countGathered(memory, *painted);
        EXPECT_EQ(rememberedOpenPixels(memory, {&glyph, 3, 0}), nullptr);
        EXPECT_EQ(rememberedOpenPixels(memory, {&glyph, 1, 0}), painted);
    }
}

}  // namespace
}  // namespace loopfinder
