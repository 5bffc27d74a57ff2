#include "names/cycle_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "names/edge_list.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

NamedGraph graphOf(const std::string& edges) {
    return numberGraph(readEdgeList(edges).edges);
}

std::string ring(int nodes) {
    std::string edges;
    for (int i = 1; i <= nodes; ++i) {
        edges += std::to_string(i) + " " + std::to_string(i % nodes + 1) + "\n";
    }
    return edges;
}

std::string complete(int nodes) {
    std::string edges;
    for (int i = 1; i <= nodes; ++i) {
        for (int j = 1; j <= nodes; ++j) {
            if (i != j) {
                edges += std::to_string(i) + " " + std::to_string(j) + "\n";
            }
        }
    }
    return edges;
}

// Limits whose time never runs out on these small graphs, so that what the tests see does not
// hang on the machine's speed; the time bound has a test of its own.
CycleChainLimits limitsOf(std::size_t max_ids) {
    CycleChainLimits limits;
    limits.max_ids = max_ids;
    limits.time = std::chrono::minutes(1);
    return limits;
}

bool leadsTo(const NamedGraph& graph, std::uint64_t from, std::uint64_t to) {
    const auto successors = successorsOf(graph, from);
    return std::find(successors.begin(), successors.end(), to) != successors.end();
}

// What loopfinder lists from a chain: each stretch of three ids or more whose ids differ, each
// leading to the next and the last to the first, counted each time, and which ids of the chain
// stand in at least one such stretch.
struct Listed {
    std::size_t loops = 0;
    std::set<std::vector<std::uint64_t>> cycles;  // each from its smallest id
    std::vector<bool> in_a_loop;
};

Listed listedFrom(const NamedGraph& graph, const std::vector<std::uint64_t>& chain) {
    Listed listed;
    listed.in_a_loop.assign(chain.size(), false);
    for (std::size_t first = 0; first < chain.size(); ++first) {
        for (std::size_t last = first + 2; last < chain.size(); ++last) {
            const std::span<const std::uint64_t> stretch(chain.data() + first, last - first + 1);
            const std::set<std::uint64_t> distinct(stretch.begin(), stretch.end());
            bool loop = distinct.size() == stretch.size();
            for (std::size_t k = 0; k < stretch.size() && loop; ++k) {
                loop = leadsTo(graph, stretch[k], stretch[(k + 1) % stretch.size()]);
            }
            if (loop) {
                ++listed.loops;
                std::vector<std::uint64_t> form(stretch.begin(), stretch.end());
                std::rotate(form.begin(), std::min_element(form.begin(), form.end()), form.end());
                listed.cycles.insert(form);
                std::fill(listed.in_a_loop.begin() + first, listed.in_a_loop.begin() + last + 1,
                          true);
            }
        }
    }
    return listed;
}

// Every id of the chain stands in a loop that loopfinder lists (so each cycle placed there is
// one of the graph, entered where loopfinder closes it), and the figures match what it lists.
void expectChainListsWhatItSays(const NamedGraph& graph, const CycleChain& chain,
                                const std::string& what) {
    const Listed listed = listedFrom(graph, chain.ids);
    EXPECT_EQ(chain.loops_listed, listed.loops) << what;
    EXPECT_EQ(chain.cycles_covered, listed.cycles.size()) << what;
    EXPECT_TRUE(std::all_of(listed.in_a_loop.begin(), listed.in_a_loop.end(), std::identity{}))
        << what;
}

struct ChainCase {
    const char* what;
    std::string edges;
    std::size_t max_ids;
    std::vector<std::uint64_t> ids;
    std::size_t covered;
    std::size_t counted;
    GraphCycles cycles;
};

TEST(CycleChain, GoesThroughTheShortestCyclesThatFit) {
    const ChainCase cases[] = {
        {"a triangle", "a b\nb c\nc a\n", 400, {1, 2, 3}, 1, 1, GraphCycles::three_or_more},
        // The second triangle starts at the node the first ends with: 5 ids, not 6.
        {"two triangles sharing a node",
         "a b\nb c\nc a\nc d\nd e\ne c\n",
         400,
         {1, 2, 3, 4, 5},
         2,
         2,
         GraphCycles::three_or_more},
        // x y b follows a x y on the edge x -> y they share: 4 ids for two triangles.
        {"two triangles sharing an edge",
         "a x\nx y\ny a\ny b\nb x\n",
         400,
         {1, 2, 3, 4},
         2,
         2,
         GraphCycles::three_or_more},
        // The square and the triangle fit in 7 ids; the pentagon does not.
        {"shortest first",
         "p1 p2\np2 p3\np3 p4\np4 p5\np5 p1\ns1 s2\ns2 s3\ns3 s4\ns4 s1\nt1 t2\nt2 t3\nt3 t1\n",
         7,
         {10, 11, 12, 6, 7, 8, 9},
         2,
         3,
         GraphCycles::three_or_more},
        {"a cycle longer than the chain", ring(30), 20, {}, 0, 1, GraphCycles::three_or_more},
        {"two-node cycles only", "a b\nb a\nb c\nc b\n", 400, {}, 0, 0, GraphCycles::only_two_node},
        {"a DAG", "a b\na c\nb c\nc d\n", 400, {}, 0, 0, GraphCycles::none},
        {"a self loop", "a a\na b\n", 400, {}, 0, 0, GraphCycles::none},
        {"a triangle with a self loop and a two-node cycle",
         "a a\na b\nb a\nb c\nc a\n",
         400,
         {1, 2, 3},
         1,
         1,
         GraphCycles::three_or_more},
    };
    for (const ChainCase& c : cases) {
        const NamedGraph graph = graphOf(c.edges);
        const CycleChain chain = cycleChain(graph, limitsOf(c.max_ids));
        EXPECT_EQ(chain.ids, c.ids) << c.what;
        EXPECT_EQ(chain.cycles_covered, c.covered) << c.what;
        EXPECT_EQ(chain.cycles_counted, c.counted) << c.what;
        EXPECT_TRUE(chain.count_complete) << c.what;
        EXPECT_EQ(chain.cycles, c.cycles) << c.what;
        expectChainListsWhatItSays(graph, chain, c.what);
    }
}

// Joined one after the other, cycles make stretches that loopfinder also tests; where those
// close into loops, they are cycles of the graph too, and counted as covered.
TEST(CycleChain, CountsTheLoopsThatJoinedCyclesMake) {
    const NamedGraph graph = graphOf(complete(5));
    const CycleChain chain = cycleChain(graph, limitsOf(400));
    EXPECT_TRUE(chain.count_complete);
    EXPECT_EQ(chain.cycles_counted, 74u);  // 20 of three nodes, 30 of four, 24 of five
    EXPECT_EQ(chain.cycles_covered, 74u);
    EXPECT_GT(chain.loops_listed, chain.cycles_covered);
    expectChainListsWhatItSays(graph, chain, "K5");
}

// A count stopped early has met the cycles in the order of its search; the chain still goes
// through the shortest.
TEST(CycleChain, CountStopsAtItsBoundAndTheChainStillTakesTheShortest) {
    const NamedGraph graph = graphOf(complete(7));  // 70 triangles among 2,344 cycles
    CycleChainLimits limits = limitsOf(400);
    limits.max_count = 100;
    const CycleChain chain = cycleChain(graph, limits);
    EXPECT_FALSE(chain.count_complete);
    // At least the cycles counted before the bound, and those the chain covers.
    EXPECT_GE(chain.cycles_counted, 100u);
    EXPECT_GE(chain.cycles_counted, chain.cycles_covered);
    const Listed listed = listedFrom(graph, chain.ids);
    EXPECT_EQ(std::count_if(listed.cycles.begin(), listed.cycles.end(),
                            [](const std::vector<std::uint64_t>& c) { return c.size() == 3; }),
              70);
    expectChainListsWhatItSays(graph, chain, "K7");
}

TEST(CycleChain, TimeBoundStopsTheSearch) {
    const NamedGraph graph = graphOf(complete(7));
    CycleChainLimits limits;
    limits.time = std::chrono::milliseconds(0);
    const CycleChain chain = cycleChain(graph, limits);
    EXPECT_FALSE(chain.count_complete);
    EXPECT_EQ(chain.cycles, GraphCycles::three_or_more);
    EXPECT_TRUE(chain.ids.empty());
}

TEST(CycleChain, ABigRingIsCountedAndLeftOutOfAShortChain) {
    const NamedGraph graph = graphOf(ring(1000));
    const CycleChain chain = cycleChain(graph, limitsOf(400));
    EXPECT_TRUE(chain.count_complete);
    EXPECT_EQ(chain.cycles_counted, 1u);
    EXPECT_TRUE(chain.ids.empty());
}

}  // namespace
}  // namespace loopfinder::names
