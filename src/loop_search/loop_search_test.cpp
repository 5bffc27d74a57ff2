/*
 * Checks the search through its two results, the printed trace and the returned loops. runSearch
 * collects both, first for small graphs with hand-written expectations, then for random graphs
 * where literalSearch supplies the expected values. The step-by-step checkIfLoopIsCorrect gets its
 * own table of cases, which pins down which verdict wins when several could apply.
 */
#include "loop_search/loop_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/literal_search.h"
#include "support/loop_check.h"
#include "support/stdout_capture.h"

namespace loopfinder {
namespace {

// Copies a loop id by id through its own indexing, which includes the closing id: the stretch 1 2
// 3 4 comes out as 1 2 3 4 1.
std::vector<NodeId> idsOf(const Loop& loop) {
    std::vector<NodeId> ids;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        ids.push_back(loop[k]);
    }
    return ids;
}

struct SearchOutcome {
    std::string trace;
    std::vector<std::vector<NodeId>> loops;
};

// The returned loops are views of `chain`, which callers often pass as a temporary, so their ids
// are copied out here; keeping the Loop objects in the outcome would leave them dangling.
SearchOutcome runSearch(const NodeList& nodes, const Chain& chain) {
    SearchOutcome outcome;
    outcome.trace = captureStdout([&] {
        for (const Loop& loop : getAllValidLoops(nodes, chain)) {
            outcome.loops.push_back(idsOf(loop));
        }
    });
    return outcome;
}

// Edges run both ways between 1-2, 1-4, 2-3, 2-4 and 3-4, while 1 and 3 are not joined. Node 4
// also lists 9, which has no record, so a path can step towards a missing node.
const NodeList kSquareWithDiagonal = {{1, {2, 4}}, {2, {1, 3, 4}}, {3, {2, 4}}, {4, {1, 2, 3, 9}}};

TEST(LoopSearch, TracesEveryCandidateOfTheChainInOrder) {
    // Five ids give 3 + 2 + 1 = 6 candidates. The repeated 2 sits at positions 1 and 4, so it
    // spoils the candidates starting at position 0 or 1 that reach the end, but not 3 4 2, which
    // starts after the first 2.
    const SearchOutcome outcome = runSearch(kSquareWithDiagonal, {1, 2, 3, 4, 2});
    EXPECT_EQ(outcome.trace,
              "Testing Path: 1 2 3 1 \n"
              "path list is not a complete / viable line to make a cicle\n\n"
              "Testing Path: 1 2 3 4 1 \n"
              "Is A Good Loop \n\n"
              "Testing Path: 1 2 3 4 2 1 \n"
              "Point was used more then 1 time\n\n"
              "Testing Path: 2 3 4 2 \n"
              "Is A Good Loop \n\n"
              "Testing Path: 2 3 4 2 2 \n"
              "Point was used more then 1 time\n\n"
              "Testing Path: 3 4 2 3 \n"
              "Is A Good Loop \n\n");
    const std::vector<std::vector<NodeId>> expected = {{1, 2, 3, 4, 1}, {2, 3, 4, 2}, {3, 4, 2, 3}};
    EXPECT_EQ(outcome.loops, expected);
}

TEST(LoopSearch, ChainsShorterThanThreeIdsPrintNothing) {
    for (const Chain& chain : {Chain{}, Chain{1}, Chain{1, 2}}) {
        const SearchOutcome outcome = runSearch(kSquareWithDiagonal, chain);
        EXPECT_EQ(outcome.trace, "");
        EXPECT_TRUE(outcome.loops.empty());
    }
}

TEST(LoopSearch, UnknownIdIsReportedOnlyWhenItsStepIsReached) {
    // Node 4 lists 9, so the walk gets as far as 9 and finds no node there.
    EXPECT_EQ(runSearch(kSquareWithDiagonal, {3, 4, 9}).trace,
              "Testing Path: 3 4 9 3 \n"
              "There is no node with id that is found in path\n\n");
    // Node 3 does not list 1, so the walk fails at its first step and the missing 9 goes
    // unreported.
    EXPECT_EQ(runSearch(kSquareWithDiagonal, {3, 1, 9}).trace,
              "Testing Path: 3 1 9 3 \n"
              "path list is not a complete / viable line to make a cicle\n\n");
}

// The largest 64-bit value has 20 digits and must work as an ordinary id, both as a record and as
// a neighbour.
TEST(LoopSearch, LargestIdsAreWrittenInFull) {
    const NodeId big = 18446744073709551615ULL;
    const NodeList nodes = {{0, {big}}, {big, {7}}, {7, {0}}};
    const SearchOutcome outcome = runSearch(nodes, {0, big, 7});
    EXPECT_EQ(outcome.trace, "Testing Path: 0 18446744073709551615 7 0 \nIs A Good Loop \n\n");
}

struct VerdictCase {
    const char* name;
    NodeList nodes;
    std::vector<NodeId> loop;
    LoopVerdict verdict;
};

// The order of tests shows in pairs of cases. With 1 listing itself, 1 1 2 1 passes the first step
// and fails on the second 1 as reused; without that entry the neighbour test of the first step
// fails sooner. In the open end case 3 does not list 2 either, yet NotClosed wins.
TEST(CheckIfLoopIsCorrect, TheFirstFailingTestOfTheFirstFailingStepDecides) {
    const std::vector<VerdictCase> cases = {
        {"triangle", {{1, {2}}, {2, {3}}, {3, {1}}}, {1, 2, 3, 1}, LoopVerdict::Viable},
        {"open end", {{1, {2}}, {2, {3}}, {3, {1}}}, {1, 2, 3, 2}, LoopVerdict::NotClosed},
        {"against the direction",
         {{1, {2}}, {2, {3}}, {3, {1}}},
         {1, 3, 2, 1},
         LoopVerdict::NotACycle},
        {"chain returning to its start",
         {{1, {2}}, {2, {3}}, {3, {1}}},
         {1, 2, 3, 1, 1},
         LoopVerdict::PointReused},
        {"self entry", {{1, {1, 2}}, {2, {1}}}, {1, 1, 2, 1}, LoopVerdict::PointReused},
        {"no self entry", {{1, {2}}, {2, {1}}}, {1, 1, 2, 1}, LoopVerdict::NotACycle},
        {"unknown first id", {{1, {2}}}, {5, 1, 2, 5}, LoopVerdict::NoSuchNode},
        {"only the first record counts",
         {{1, {2}}, {2, {5}}, {2, {1}}},
         {1, 2, 1},
         LoopVerdict::NotACycle},
        {"later record is never consulted",
         {{1, {2}}, {2, {1}}, {2, {5}}},
         {1, 2, 1},
         LoopVerdict::Viable},
        {"repeated neighbour", {{1, {2, 2}}, {2, {1, 1}}}, {1, 2, 1}, LoopVerdict::Viable},
    };
    for (const VerdictCase& c : cases) {
        EXPECT_EQ(checkIfLoopIsCorrect(c.nodes, c.loop), c.verdict) << c.name;
    }
}

// Graphs drawn from few ids, so that chains repeat ids, name missing nodes, and nodes list
// themselves, unknown ids and each other more than once.
TEST(LoopSearch, MatchesThePlainTestOnRandomGraphs) {
    // The fixed seed makes every run draw the same graphs, so a failing round can be reproduced by
    // its number.
    std::mt19937_64 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        // Between 2 and 10 distinct ids, shared by records, neighbours and chain, which makes
        // collisions frequent.
        const NodeId id_range = 2 + random() % 9;
        auto some_id = [&] { return static_cast<NodeId>(random() % id_range); };
        // From 0 to 9 records, so an empty graph and several records with one id both occur.
        std::vector<Node> records(random() % 10);
        for (Node& node : records) {
            node.id = some_id();
            node.neighbors.resize(1 + random() % 6);
            for (NodeId& neighbor : node.neighbors) {
                neighbor = some_id();
            }
        }
        const NodeList nodes(records);
        // Lengths 0 to 11 include chains too short to give a candidate; 11 ids drawn from at most
        // 10 values must contain a repeat.
        Chain chain(random() % 12);
        for (NodeId& id : chain) {
            id = some_id();
        }

        std::string expected_trace;
        const auto expected_loops =
            literalSearch(nodes, chain, [&](std::string_view piece) { expected_trace += piece; });
        const SearchOutcome outcome = runSearch(nodes, chain);
        // The trace also covers rejected candidates and their verdicts, which the list of loops
        // cannot show.
        ASSERT_EQ(outcome.trace, expected_trace) << "round " << round;
        ASSERT_EQ(outcome.loops, expected_loops) << "round " << round;
    }
}

}  // namespace
}  // namespace loopfinder
