/*
 * Drives the backward walk call by call over a three-node triangle and checks its phase and its
 * count of painted edges, not its pixels. One test follows the legal order from loop shapes down
 * to a plain edge. The death tests exist only in builds with invariant checks on and no emulator;
 * each makes a fresh walk and ends on a call that its phase forbids.
 */
#include "report/graph/backward_walk.h"

#include <gtest/gtest.h>

#include <functional>

#include "report/raster/freetype_library.h"

namespace loopfinder {
namespace {

constexpr Color kLoopColor{217, 119, 87};

class BackwardWalkTest : public testing::Test {
  protected:
    // Members initialise in declaration order: the tools need the library, and the places need the
    // nodes.
    FreeTypeLibrary library = openFreeTypeLibrary();
    DrawingTools tools = *makeDrawingTools(library.get());
    const NodeList nodes = {{1, {2}}, {2, {3}}, {3, {1}}};
    const NodePlaces places = layOutNodes(nodes);
};

// Loop shapes, plain markers, the held coats, the narrowing, the edges: each call moves the walk
// on to its phase, or keeps it there.
TEST_F(BackwardWalkTest, GoesThroughItsPhasesInTurn) {
    BackwardWalk walk = makeBackwardWalk(tools, nodes, places, true);
    EXPECT_EQ(walk.phase, WalkPhase::kLoops);
    // Records count from 0, so record 1 is node 2; slot 0 makes this a loop's marker.
    markerUnder(walk, 1, kLoopColor, 0);
    loopEdgeUnder(walk, 0, 1, kLoopColor);
    EXPECT_EQ(walk.phase, WalkPhase::kLoops);
    markerUnder(walk, 2, kBaseColor, kOutsideLoops);
    markerUnder(walk, 1, kBaseColor, kOutsideLoops);
    EXPECT_EQ(walk.phase, WalkPhase::kPlainMarkers);
    finishMarkers(walk);
    EXPECT_EQ(walk.phase, WalkPhase::kCoatsPainted);
    narrowForEdges(walk, kBaseColor, kBackgroundColor);
    edgeUnder(walk, 0, 1);
    EXPECT_EQ(walk.phase, WalkPhase::kEdges);
    EXPECT_EQ(walk.edges_painted, 1u);
}

#if defined(LOOPFINDER_CHECK_INVARIANTS) && !defined(LOOPFINDER_TESTS_UNDER_EMULATOR)

using BackwardWalkDeathTest = BackwardWalkTest;

// Every step out of turn stops the program, naming the phase it broke.
TEST_F(BackwardWalkDeathTest, AStepOutOfTurnStops) {
    const std::function<void(BackwardWalk&)> out_of_turn[] = {
        [](BackwardWalk& walk) {
            markerUnder(walk, 0, kBaseColor, kOutsideLoops);
            markerUnder(walk, 1, kLoopColor, 0);
        },
        [](BackwardWalk& walk) {
            markerUnder(walk, 0, kBaseColor, kOutsideLoops);
            loopEdgeUnder(walk, 0, 1, kLoopColor);
        },
        [](BackwardWalk& walk) {
            finishMarkers(walk);
            markerUnder(walk, 0, kBaseColor, kOutsideLoops);
        },
        [](BackwardWalk& walk) { narrowForEdges(walk, kBaseColor, kBackgroundColor); },
        [](BackwardWalk& walk) {
            // Legal even with no marker painted; the walk then stands at kCoatsPainted, so the
            // edge lacks only the narrowing.
            finishMarkers(walk);
            edgeUnder(walk, 0, 1);
        },
    };
    for (const auto& steps : out_of_turn) {
        // The statement dies in a child process, so the loop goes on; a death with another message
        // fails the test.
        EXPECT_DEATH(
            {
                BackwardWalk walk = makeBackwardWalk(tools, nodes, places, true);
                steps(walk);
            },
            "invariant failed: walk\\.phase");
    }
}

#endif

}  // namespace
}  // namespace loopfinder
