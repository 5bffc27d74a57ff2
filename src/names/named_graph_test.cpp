#include "names/named_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/file_pair_marks.h"

namespace loopfinder::names {
namespace {

std::vector<std::uint64_t> successors(const NamedGraph& graph, std::uint64_t id) {
    const std::span<const std::uint64_t> span = successorsOf(graph, id);
    return {span.begin(), span.end()};
}

// Repeats are found wherever they are: the note points at the first repeat in the order the
// edges came, which need not be one of the first node's.
TEST(NamedGraph, RepeatsAreKeptOnceAndTheFirstOneInFileOrderIsNamed) {
    struct Case {
        const char* edge_list;
        std::size_t edges;
        std::size_t repeats;
        std::size_t first_repeat_line;
        std::size_t self_loops;
        std::size_t first_self_loop_line;
    };
    const std::vector<Case> cases = {
        {"a b\nb c\na b\nc c\nc a\nc c\nb a\n", 5, 2, 3, 2, 4},
        {"b c\na b\na b\nb c\n", 2, 2, 3, 0, 0},
        {"a b\nb a\nb c\nc a\nb a\nb a\n", 4, 2, 5, 0, 0},
        {"a b\n", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const NamedGraph graph = numberGraph(readEdgeList(c.edge_list).edges);
        const EdgeTally tally = edgeTally(graph);
        EXPECT_EQ(tally.edges, c.edges) << c.edge_list;
        EXPECT_EQ(tally.repeated_edges, c.repeats) << c.edge_list;
        EXPECT_EQ(tally.first_repeat_line, c.first_repeat_line) << c.edge_list;
        EXPECT_EQ(tally.self_loops, c.self_loops) << c.edge_list;
        EXPECT_EQ(tally.first_self_loop_line, c.first_self_loop_line) << c.edge_list;
    }
    const NamedGraph graph = numberGraph(readEdgeList("a b\nb c\na b\nc c\nc a\nc c\nb a\n").edges);
    EXPECT_EQ(successors(graph, 1), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(successors(graph, 2), (std::vector<std::uint64_t>{3, 1}));
    EXPECT_EQ(successors(graph, 3), (std::vector<std::uint64_t>{3, 1}));
}

// Readers may read while they build: what they read follows every edge and node added so far.
TEST(NamedGraph, ReadingFollowsWhatIsAddedAfterIt) {
    NamedGraph graph;
    addEdge(graph, "a", "b", 1);
    EXPECT_EQ(successors(graph, 1), (std::vector<std::uint64_t>{2}));
    addEdge(graph, "b", "c", 2);
    addEdge(graph, "a", "c", 3);
    addEdge(graph, "a", "b", 4);
    EXPECT_EQ(successors(graph, 1), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(addNode(graph, "lonely"), 4u);
    EXPECT_TRUE(successors(graph, 4).empty());
    EXPECT_EQ(edgeTally(graph).repeated_edges, 1u);
}

// Far more names than the table's first slots and the arena's first block: every one keeps its
// id, and a view of a name stays good while more names come.
TEST(NamedGraph, ManyNamesKeepTheirIdsAndTheirViews) {
    NamedGraph graph;
    const std::string long_name(100000, 'x');
    EXPECT_EQ(addNode(graph, long_name), 1u);
    const std::string_view first = nameOf(graph, 1);
    for (int k = 0; k < 50000; ++k) {
        EXPECT_EQ(addNode(graph, "node " + std::to_string(k)), static_cast<std::uint64_t>(k + 2));
    }
    EXPECT_EQ(first, long_name);
    for (int k = 0; k < 50000; k += 7) {
        const std::string name = "node " + std::to_string(k);
        EXPECT_EQ(findNode(graph, name), static_cast<std::uint64_t>(k + 2));
        EXPECT_EQ(addNode(graph, name), static_cast<std::uint64_t>(k + 2));
        EXPECT_EQ(nameOf(graph, static_cast<std::uint64_t>(k + 2)), name);
    }
    EXPECT_EQ(findNode(graph, "node 50000"), 0u);
    EXPECT_EQ(findNode(NamedGraph{}, "a"), 0u);
    EXPECT_EQ(nodeCount(graph), 50001u);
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
