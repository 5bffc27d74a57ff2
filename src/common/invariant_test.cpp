/*
 * Tests whichever form of the macro this build has; the header comes before the #if because it may
 * define LOOPFINDER_CHECK_INVARIANTS itself.
 */
#include "common/invariant.h"

#include <gtest/gtest.h>

namespace loopfinder {
namespace {

#if defined(LOOPFINDER_CHECK_INVARIANTS)

#if !defined(LOOPFINDER_TESTS_UNDER_EMULATOR)
TEST(InvariantDeathTest, AFailedInvariantNamesItsPlaceAndConditionAndAborts) {
    const int places = 3;
    EXPECT_DEATH(LOOPFINDER_ASSERT(places == 4),
                 "invariant_test\\.cpp:[0-9]+: invariant failed: places == 4");
}
#endif

TEST(Invariant, AHoldingInvariantLetsTheProgramGoOn) {
    int evaluated = 0;
    // The increment shows that the condition is evaluated exactly once.
    LOOPFINDER_ASSERT(++evaluated == 1);
    EXPECT_EQ(evaluated, 1);
}

#else

TEST(Invariant, ReleaseBuildsNeverEvaluateTheCondition) {
    int evaluated = 0;
    LOOPFINDER_ASSERT(++evaluated == 1);
    EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
}  // namespace loopfinder
