/*
 * Runs small edge lists through reading, numbering and grouping, and compares the groups found,
 * their order and their long-cycle flags with what is expected. The cases cover both ways the flag
 * is decided: by the count of inner edges alone, and by looking for each edge's reverse when the
 * count fits a tree.
 */
#include "names/strong_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "names/edge_list.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

struct GroupCase {
    const char* what;
    const char* edges;  // nodes numbered in order of first appearance
    // In the order the groups must come back, with long_cycles[g] belonging to groups[g].
    std::vector<std::vector<std::uint64_t>> groups;
    std::vector<bool> long_cycles;
};

TEST(StrongGroups, LargestFirstEachWithWhetherItHoldsALongCycle) {
    // A tree of n nodes has 2 (n - 1) edges: the star has 6 for 4 nodes and passes as a tree,
    // while the ring has 6 for 3 nodes, not 4, so its count alone shows a long cycle.
    const GroupCase cases[] = {
        {"a triangle", "a b\nb c\nc a\n", {{1, 2, 3}}, {true}},
        {"two triangles sharing a node",
         "a b\nb c\nc a\nc d\nd e\ne c\n",
         {{1, 2, 3, 4, 5}},
         {true}},
        {"a chain of two-node cycles", "a b\nb a\nb c\nc b\n", {{1, 2, 3}}, {false}},
        {"a star of two-node cycles", "a b\nb a\na c\nc a\na d\nd a\n", {{1, 2, 3, 4}}, {false}},
        // As many edges as a tree of two-node cycles, but a -> c has no way back of one edge.
        {"a triangle and a chord", "a b\nb c\nc a\na c\n", {{1, 2, 3}}, {true}},
        {"a ring of two-node cycles", "a b\nb a\nb c\nc b\nc a\na c\n", {{1, 2, 3}}, {true}},
        {"a two-node cycle", "a b\nb a\n", {{1, 2}}, {false}},
        {"a DAG", "a b\na c\nb c\nc d\n", {}, {}},
        {"self loops", "a a\na b\nb b\n", {}, {}},
        {"largest first, then by first id",
         "x y\ny x\na b\nb c\nc a\np q\nq p\n",
         {{3, 4, 5}, {1, 2}, {6, 7}},
         {true, false, false}},
        {"a group reached from outside and leading out", "s a\na b\nb a\nb t\n", {{2, 3}}, {false}},
    };
    for (const GroupCase& c : cases) {
        const std::vector<StrongGroup> groups =
            strongGroups(numberGraph(readEdgeList(c.edges).edges));
        // Stops the test on a wrong count, since the loop below indexes the expected vectors by
        // the groups found.
        ASSERT_EQ(groups.size(), c.groups.size()) << c.what;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].ids, c.groups[g]) << c.what;
            EXPECT_EQ(groups[g].holds_long_cycle, c.long_cycles[g]) << c.what;
        }
    }
}

}  // namespace
}  // namespace loopfinder::names
