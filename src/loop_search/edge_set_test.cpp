#include "loop_search/edge_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace loopfinder {
namespace {

// Both forms hold exactly the edges put in, whatever the indices: a graph of few indices and
// many edges gets the bit matrix, one of many indices and few edges the table.
TEST(EdgeSet, HoldsExactlyTheEdgesInsertedInEitherForm) {
    struct Case {
        std::size_t edges;
        std::uint32_t indices;
        bool bit_matrix;
    };
    const Case cases[] = {{0, 0, true},     {1, 1, true},      {40, 7, true},
                          {300, 130, true}, {20, 5000, false}, {2, 64, false}};
    std::mt19937 random(20261214);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indices);
        EdgeSet set = makeEdgeSet(c.edges, c.indices);
        EXPECT_EQ(!set.bits.empty(), c.bit_matrix);
        std::set<std::pair<std::uint32_t, std::uint32_t>> inserted;
        std::uniform_int_distribution<std::uint32_t> index(0, c.indices == 0 ? 0 : c.indices - 1);
        for (std::size_t k = 0; k < c.edges && c.indices > 0; ++k) {
            const std::uint32_t from = index(random);
            const std::uint32_t to = index(random);
            insertEdge(set, from, to);
            inserted.insert({from, to});
        }
        for (std::uint32_t from = 0; from < std::min<std::uint32_t>(c.indices, 200); ++from) {
            for (std::uint32_t to = 0; to < std::min<std::uint32_t>(c.indices, 200); ++to) {
                ASSERT_EQ(containsEdge(set, from, to), inserted.contains({from, to}))
                    << from << " -> " << to;
            }
        }
        for (const auto& [from, to] : inserted) {
            ASSERT_TRUE(containsEdge(set, from, to)) << from << " -> " << to;
        }
    }
}

}  // namespace
}  // namespace loopfinder
