#include "names/named_graph.h"

#include <gtest/gtest.h>

namespace loopfinder::names {
namespace {

TEST(NamedGraph, RepeatsAreWrittenOnceAndCountedWithTheirFirstLine) {
    const EdgeList list = readEdgeList("a b\nb c\na b\nc c\nc a\nc c\nb a\n");
    const NamedGraph graph = numberGraph(list.edges);
    EXPECT_EQ(graph.edges, 5u);
    EXPECT_EQ(graph.duplicate_edges, 2u);
    EXPECT_EQ(graph.first_duplicate_line, 3u);
    EXPECT_EQ(graph.self_loops, 2u);
    EXPECT_EQ(graph.first_self_loop_line, 4u);
    EXPECT_EQ(dataFileText(graph, {}), "1:2\n2:3,1\n3:3,1\n");
}

// A node that leads nowhere has no node line, since a node line needs a neighbour; a chain of
// one id is no chain line, since a chain line needs a comma.
TEST(NamedGraph, SinksHaveNoNodeLineAndShortChainsNoChainLine) {
    const NamedGraph graph = numberGraph(readEdgeList("a b\nb sink\n").edges);
    EXPECT_EQ(dataFileText(graph, {3}), "1:2\n2:3\n");
    EXPECT_EQ(dataFileText(graph, {3, 1}), "1:2\n2:3\n3,1\n");
}

TEST(NamedGraph, ChainNamesMustBeNodes) {
    const NamedGraph graph = numberGraph(readEdgeList("a b\nb \"c d\"\n").edges);
    const ChainIds ids = chainIds(graph, readChainNames("\"c d\" a\nb typo\n").names);
    EXPECT_EQ(ids.ids, (std::vector<std::uint64_t>{3, 1, 2}));
    ASSERT_EQ(ids.errors.size(), 1u);
    EXPECT_EQ(errorText("chain", ids.errors[0]), "chain:2:3: typo is no node of the edge list");
}

}  // namespace
}  // namespace loopfinder::names
