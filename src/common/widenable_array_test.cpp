#include "common/widenable_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// Whatever the order of appends, reserves, copies and moves, an array holds what a plain vector
// of 64-bit values given the same values holds: within its room, once grown past it (its pages
// moved, also from small to large mappings) and once widened in place. Eight narrow bits make
// the widening come early; thirty-two are the node list's.
template <typename Narrow>
void checkAgainstPlainVector(std::uint32_t seed) {
    std::mt19937_64 random(seed);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        WidenableArray<Narrow> array;
        std::vector<std::uint64_t> plain;
        // Values past the narrow maximum only now and then, so that runs stay narrow a while.
        const auto value = [&] {
            return random() % 64 == 0 ? random()
                                      : random() % (std::uint64_t{1} << (8 * sizeof(Narrow)));
        };
        std::vector<std::uint64_t> run;
        for (int step = 0; step < 60; ++step) {
            switch (random() % 6) {
                case 0:
                    array.reserve(plain.size() + random() % 3000);
                    break;
                case 1: {
                    const std::uint64_t one = value();
                    array.push_back(one);
                    plain.push_back(one);
                    break;
                }
                case 2: {
                    WidenableArray<Narrow> copy = array;
                    array = std::move(copy);
                    break;
                }
                default: {
                    // Runs of up to a few hundred thousand values take the mapping past a
                    // megabyte, where its pages are large.
                    run.resize(random() % 4 == 0 ? random() % 300000 : random() % 200);
                    for (std::uint64_t& one : run) {
                        one = value();
                    }
                    array.append(run.data(), run.size());
                    plain.insert(plain.end(), run.begin(), run.end());
                    break;
                }
            }
            ASSERT_EQ(array.size(), plain.size()) << "step " << step;
            ASSERT_GE(array.capacity(), array.size());
        }
        ASSERT_TRUE(std::equal(array.begin(), array.end(), plain.begin(), plain.end()));
        if (!plain.empty()) {
            const std::size_t from = random() % plain.size();
            const WidenableRange<Narrow> part = array.range(from, plain.size());
            ASSERT_TRUE(std::equal(part.begin(), part.end(),
                                   plain.begin() + static_cast<std::ptrdiff_t>(from), plain.end()));
        }
    }
}

TEST(WidenableArray, HoldsWhatAPlainVectorHolds) {
    checkAgainstPlainVector<std::uint8_t>(1);
    checkAgainstPlainVector<std::uint32_t>(2);
}

}  // namespace
}  // namespace loopfinder
