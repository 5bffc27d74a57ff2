#include "common/widenable_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/graph_types.h"

namespace loopfinder {
namespace {

// An 8-bit narrow width makes the widening reachable with small values; the node list's 32-bit
// arrays work the same way.
TEST(WidenableArray, KeepsEveryValueAcrossTheWideningWhicheverWayItComesIn) {
    const std::vector<std::uint64_t> values = {0, 7, 255, 256, 3, std::uint64_t{1} << 40, 255};
    for (const bool in_bulk : {false, true}) {
        WidenableArray<std::uint8_t> array;
        array.reserve(4);
        if (in_bulk) {
            array.append(values.data(), 3);
            EXPECT_FALSE(array.isWide());
            array.append(values.data() + 3, values.size() - 3);
        } else {
            for (const std::uint64_t value : values) {
                array.push_back(value);
                EXPECT_EQ(array.isWide(), value > 255 || array.size() > 4) << value;
            }
        }
        EXPECT_TRUE(array.isWide());
        EXPECT_GE(array.capacity(), values.size());
        ASSERT_EQ(array.size(), values.size());
        EXPECT_EQ(std::vector<std::uint64_t>(array.begin(), array.end()), values);
        const WidenableRange<std::uint8_t> middle = array.range(2, 6);
        EXPECT_EQ(std::vector<std::uint64_t>(middle.begin(), middle.end()),
                  std::vector<std::uint64_t>(values.begin() + 2, values.begin() + 6));
        EXPECT_EQ(middle[3], values[5]);
    }
}

TEST(WidenableArray, IsEqualByValuesWhateverTheWidths) {
    WidenableArray<std::uint8_t> narrow;
    WidenableArray<std::uint8_t> wide;
    wide.push_back(1000);
    EXPECT_FALSE(narrow == wide);
    for (const std::uint64_t value : {5, 6}) {
        narrow.push_back(value);
    }
    WidenableArray<std::uint8_t> widened = narrow;
    widened.push_back(1000);
    const std::uint64_t tail = 1000;
    narrow.append(&tail, 1);
    EXPECT_TRUE(narrow == widened);
    widened.push_back(1);
    EXPECT_FALSE(narrow == widened);

    // Node lists likewise: one id past 32 bits widens only the list that holds it.
    const NodeList small{{1, {2, 3}}, {2, {}}};
    NodeList big{{1, {2, 3}}, {2, {}}, {3, {std::uint64_t{1} << 33}}};
    EXPECT_TRUE(big.neighbor_ids.isWide());
    EXPECT_FALSE(big.ids.isWide());
    EXPECT_EQ(big[2].neighbors[0], std::uint64_t{1} << 33);
    EXPECT_EQ(big[0].neighbors[1], 3u);
    EXPECT_TRUE(big[1].neighbors.empty());
    EXPECT_FALSE(small == big);
}

}  // namespace
}  // namespace loopfinder
