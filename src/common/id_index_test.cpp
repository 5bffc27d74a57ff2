#include "common/id_index.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace loopfinder {
namespace {

// Small ids take the plain table, huge ones the hash table, and a list may mix both.
TEST(IdIndex, NumbersDistinctIdsInOrderOfFirstAppearance) {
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

}  // namespace
}  // namespace loopfinder
