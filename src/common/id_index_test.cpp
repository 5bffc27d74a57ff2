/*
 * Checks makeIdIndex and findId for ids found by distance from the first, in the direct table and
 * in the hash table. The expected numbers come from a std::map that applies the numbering rule on
 * its own. Absent ids are looked up as well, since each of these ways reaches kNoIndex by its own
 * test.
 */
#include "common/id_index.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace loopfinder {
namespace {

// Small ids take the plain table, huge ones the hash table, and a list may mix both.
TEST(IdIndex, NumbersDistinctIdsInOrderOfFirstAppearance) {
    // In the fourth list, six ids put the direct limit at 4 * 6 + 1024 = 1048: 7 and 2 go to the
    // direct table, the two larger ids are hashed, and 7 still gets number 2 because both tables
    // share one count.
    const std::vector<std::vector<NodeId>> cases = {
        {},
        {0},
        {5, 3, 5, 0, 3},
        {18446744073709551615ull, 1ull << 40, 7, 1ull << 40, 18446744073709551615ull, 2},
        {1ull << 63, (1ull << 63) + 1, (1ull << 63) + 4096, (1ull << 63) + 1},
    };
    for (const std::vector<NodeId>& ids : cases) {
        NodeList nodes;
        std::map<NodeId, std::uint32_t> expected;
        for (const NodeId id : ids) {
            nodes.push_back(Node{id, {}});
            // A repeat keeps its first number: {5, 3, 5, 0, 3} numbers 5 as 0, 3 as 1 and 0 as 2.
            expected.try_emplace(id, static_cast<std::uint32_t>(expected.size()));
        }
        const IdIndex index = makeIdIndex(nodes);
        EXPECT_EQ(index.count, expected.size());
        for (const auto& [id, number] : expected) {
            EXPECT_EQ(findId(index, id), number) << id;
        }
        for (const NodeId absent : {NodeId{1}, NodeId{4}, NodeId{1} << 41, NodeId{1} << 62}) {
            if (!expected.contains(absent)) {
                EXPECT_EQ(findId(index, absent), kNoIndex) << absent;
            }
        }
    }
}

TEST(IdIndex, ManyHashedIdsCollideWithoutLoss) {
    NodeList nodes;
    // The ids share their low 32 bits, and even the smallest, 1000000, is past the direct limit of
    // 4 * 5000 + 1024 = 21024, so all are hashed.
    for (NodeId k = 0; k < 5000; ++k) {
        nodes.push_back(Node{(k << 32) + 1000000, {}});
    }
    const IdIndex index = makeIdIndex(nodes);
    ASSERT_EQ(index.count, 5000u);
    for (NodeId k = 0; k < 5000; ++k) {
        ASSERT_EQ(findId(index, (k << 32) + 1000000), k);
    }
    EXPECT_EQ(findId(index, (NodeId{5000} << 32) + 1000000), kNoIndex);
}

// A list of consecutive ids in rising order is numbered by each id's distance from the first,
// with no table; one that breaks the run anywhere, or repeats an id, takes the tables.
TEST(IdIndex, ConsecutiveIdsNeedNoTable) {
    const NodeId huge = 18446744073709551615ull;
    const std::vector<std::vector<NodeId>> runs = {
        {0}, {0, 1, 2, 3}, {1, 2, 3, 4, 5}, {1ull << 40, (1ull << 40) + 1}, {huge - 1, huge, 0, 1}};
    for (const std::vector<NodeId>& ids : runs) {
        const IdIndex index = makeIdIndex(ids);
        EXPECT_EQ(index.run, ids.size());
        EXPECT_TRUE(index.direct.empty() && index.keys.empty());
        ASSERT_EQ(index.count, ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k) {
            EXPECT_EQ(findId(index, ids[k]), k) << ids[k];
        }
        // For {1, 2, 3, 4, 5} the id before the first is 0, whose distance 0 - 1 wraps to 2^64 -
        // 1, well past the run of 5.
        for (const NodeId absent :
             {ids.front() - 1, ids.back() + 1, ids.front() + (NodeId{1} << 33)}) {
            EXPECT_EQ(findId(index, absent), kNoIndex) << absent;
        }
    }
    for (const std::vector<NodeId>& ids :
         std::vector<std::vector<NodeId>>{{0, 1, 3}, {1, 2, 2}, {2, 1}, {5, 6, 7, 5}}) {
        const IdIndex index = makeIdIndex(ids);
        EXPECT_EQ(index.run, 0u);
        std::map<NodeId, std::uint32_t> expected;
        for (const NodeId id : ids) {
            expected.try_emplace(id, static_cast<std::uint32_t>(expected.size()));
        }
        EXPECT_EQ(index.count, expected.size());
        for (const auto& [id, number] : expected) {
            EXPECT_EQ(findId(index, id), number) << id;
        }
    }
}

}  // namespace
}  // namespace loopfinder
