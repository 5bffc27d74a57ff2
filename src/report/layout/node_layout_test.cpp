/*
 * Pins down where nodes land on the picture and which colour loops get. Layouts are built from
 * plain id lists and read back through findPlace, so the numbering of ids and places is tested
 * along with the geometry. Coordinates are compared within 1e-6 for the small layouts and exactly
 * where the rounding itself is the point.
 */
#include "report/layout/node_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "report/layout/chart_mapping.h"

namespace loopfinder {
namespace {

NodeList nodesWithIds(const std::vector<NodeId>& ids) {
    NodeList nodes;
    for (const NodeId id : ids) {
        nodes.push_back(Node{id, {}});
    }
    return nodes;
}

// Both lists go by record and hold node_count entries.
struct LayoutCase {
    std::size_t node_count;
    std::vector<LogicalPoint> places;
    std::vector<PixelPoint> pixels;
};

TEST(NodeLayout, PlacesAndPixelsForSmallNodeCounts) {
    // For example, (700, 400) gives column 779 × 0.875 = 681.6, floored to 681 and shifted by 10
    // to 691, and row 789 - 389 = 400.
    const std::vector<LayoutCase> cases = {
        {1, {{700, 400}}, {{691, 400}}},
        {2, {{700, 400}, {100, 400}}, {{691, 400}, {107, 400}}},
        {3,
         {{700, 400}, {250, 659.807621}, {250, 140.192379}},
         {{691, 400}, {253, 147}, {253, 653}}},
        {4,
         {{700, 400}, {400, 700}, {100, 400}, {400, 100}},
         {{691, 400}, {399, 108}, {107, 400}, {399, 692}}},
        {6,
         {{700, 400},
          {550, 659.807621},
          {250, 659.807621},
          {100, 400},
          {250, 140.192379},
          {550, 140.192379}},
         {{691, 400}, {545, 147}, {253, 147}, {107, 400}, {253, 653}, {545, 653}}},
    };
    for (const LayoutCase& c : cases) {
        std::vector<NodeId> ids;
        for (std::size_t i = 0; i < c.node_count; ++i) {
            // Ids start at 100 so that they differ from the record indices, and a mix-up of the
            // two would show.
            ids.push_back(100 + i);
        }
        const NodePlaces places = layOutNodes(nodesWithIds(ids));
        ASSERT_EQ(places.ids.count, c.node_count);
        for (std::size_t i = 0; i < c.node_count; ++i) {
            const LogicalPoint place = circlePoint(i, c.node_count);
            EXPECT_NEAR(place.x, c.places[i].x, 1e-6) << c.node_count << " nodes, node " << i;
            EXPECT_NEAR(place.y, c.places[i].y, 1e-6) << c.node_count << " nodes, node " << i;
            EXPECT_EQ(chartPixel(place), c.pixels[i]) << c.node_count << " nodes, node " << i;
            EXPECT_EQ(places.place_pixels[findPlace(places, ids[i])], c.pixels[i])
                << c.node_count << " nodes, node " << i;
        }
    }
}

TEST(NodeLayout, QuarterTurnsKeepTheLibraryRounding) {
    // cos and sin of multiples of π/2 are not exactly 0 in doubles; the places keep that.
    EXPECT_EQ(circlePoint(2, 4).x, 100.0);
    // The sine of the double nearest π is about 1.2e-16. Times 300 that is 3.7e-14, more than half
    // the step of 5.7e-14 between doubles just above 400, so the sum rounds up to the next one.
    EXPECT_EQ(circlePoint(2, 4).y, 400.00000000000006);
    EXPECT_EQ(circlePoint(3, 4).x, 399.99999999999994);
    EXPECT_EQ(circlePoint(3, 4).y, 100.0);
}

TEST(NodeLayout, LastRecordOfARepeatedIdWins) {
    // The circle is still divided by three records, though only two ids are left.
    const NodePlaces places = layOutNodes(nodesWithIds({7, 8, 7}));
    ASSERT_EQ(places.ids.count, 2u);
    // Slot 2 of three, (250, 140.19) on the plane, not slot 0 at (700, 400).
    EXPECT_EQ(places.place_pixels[findPlace(places, 7)], (PixelPoint{253, 653}));
    EXPECT_EQ(findPlace(places, 9), kNoIndex);
}

// With no nodes, circlePoint is not called, so its division by the count never meets zero.
TEST(NodeLayout, EmptyListHasNoPlaces) {
    EXPECT_TRUE(layOutNodes({}).place_pixels.empty());
}

TEST(ChartMapping, PlaneCornersAndCentre) {
    EXPECT_EQ(chartPixel({0, 0}), (PixelPoint{10, 789}));
    // The far edge maps to 779 exactly, giving column 10 + 779 and row 789 - 779.
    EXPECT_EQ(chartPixel({800, 800}), (PixelPoint{789, 10}));
    EXPECT_EQ(chartPixel({400, 400}), (PixelPoint{399, 400}));
}

TEST(LoopColor, EveryLoopGetsTheOneLoopColour) {
    constexpr Color loop_color{217, 119, 87};
    // A single loop has max_index 0, which is answered before the division.
    EXPECT_EQ(get_color(0, 0), loop_color);
    EXPECT_EQ(get_color(3, 0), loop_color);
    EXPECT_EQ(get_color(3, 2), loop_color);
    EXPECT_EQ(get_color(3, 3), loop_color);
    for (std::uint32_t count = 1; count <= 50; ++count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(get_color(count - 1, i), loop_color) << count << " loops, loop " << i;
        }
    }
    // Near the top of the 32-bit range the fraction is just under one half; as both ends of the
    // ramp are equal, it adds nothing.
    EXPECT_EQ(get_color(0xFFFFFFFFu, 0x7FFFFFFFu), loop_color);
}

}  // namespace
}  // namespace loopfinder
