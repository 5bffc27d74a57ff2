#include "names/loop_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace loopfinder::names {
namespace {

using Numbers = std::vector<std::uint32_t>;

struct Kept {
    std::vector<Numbers> loops;
    std::vector<std::uint64_t> listed;
};

Kept keep(bool distinct, const std::vector<Numbers>& listings) {
    LoopTable table;
    table.distinct = distinct;
    for (const Numbers& loop : listings) {
        addLoop(table, loop);
    }
    Kept kept;
    for (std::size_t k = 0; k < loopCount(table); ++k) {
        const std::span<const std::uint32_t> loop = loopAt(table, k);
        kept.loops.emplace_back(loop.begin(), loop.end());
    }
    kept.listed = table.listed;
    return kept;
}

// Rotations of a cycle are one loop, kept as first listed; its reverse, another start with
// other nodes, or the same nodes in another order are other loops.
TEST(LoopTable, DistinctKeepsEachCycleOnceAsFirstListedAndCountsItsListings) {
    const std::vector<Numbers> listings = {{1, 2, 0},    {2, 0, 1},    {0, 2, 1},
                                           {0, 1, 2},    {5, 6, 7, 8}, {1, 2, 0},
                                           {7, 8, 5, 6}, {5, 7, 6, 8}, {9}};
    const Kept distinct = keep(true, listings);
    EXPECT_EQ(distinct.loops,
              (std::vector<Numbers>{{1, 2, 0}, {0, 2, 1}, {5, 6, 7, 8}, {5, 7, 6, 8}, {9}}));
    EXPECT_EQ(distinct.listed, (std::vector<std::uint64_t>{4, 1, 2, 1, 1}));
    const Kept all = keep(false, listings);
    EXPECT_EQ(all.loops, listings);
    EXPECT_EQ(all.listed, std::vector<std::uint64_t>(listings.size(), 1));
}

// Many cycles through the same nodes, so that their hashes are put to the test: each rotation
// of each is found again, and no two are taken for one.
TEST(LoopTable, EveryRotationOfManyCyclesFindsItsOwn) {
    std::vector<Numbers> cycles;
    for (std::uint32_t a = 0; a < 6; ++a) {
        for (std::uint32_t b = 0; b < 6; ++b) {
            for (std::uint32_t c = 0; c < 6; ++c) {
                if (a != b && b != c && a != c) {
                    cycles.push_back({a, b, c});
                }
            }
        }
    }
    std::vector<Numbers> listings;
    for (const Numbers& cycle : cycles) {
        for (std::size_t turn = 0; turn < cycle.size(); ++turn) {
            Numbers rotated(cycle.begin() + static_cast<std::ptrdiff_t>(turn), cycle.end());
            rotated.insert(rotated.end(), cycle.begin(),
                           cycle.begin() + static_cast<std::ptrdiff_t>(turn));
            listings.push_back(rotated);
        }
    }
    const Kept distinct = keep(true, listings);
    // 120 ordered triples, 3 rotations of each cycle: 40 cycles, each listed 9 times.
    EXPECT_EQ(distinct.loops.size(), 40u);
    EXPECT_EQ(distinct.listed, std::vector<std::uint64_t>(40, 9));
}

}  // namespace
}  // namespace loopfinder::names
