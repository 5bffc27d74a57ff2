#include "report/graph/place_pairs.h"

#include <gtest/gtest.h>

namespace loopfinder {
namespace {

// Each pair is its own bit, (a, b) apart from (b, a), up to the most places a picture has.
TEST(PlacePairs, EachOrderedPairIsItsOwnBit) {
    for (const std::size_t places :
         {std::size_t{1}, std::size_t{3}, std::size_t{65}, kMostPlaces}) {
        SCOPED_TRACE(places);
        PlacePairs pairs = makePlacePairs(places);
        const auto last = static_cast<std::uint32_t>(places - 1);
        const std::uint32_t set[][2] = {{0, last}, {last, last}, {last / 2, 0}};
        for (const auto& pair : set) {
            setPair(pairs, pair[0], pair[1]);
        }
        for (const std::uint32_t a : {0u, last / 2, last}) {
            for (std::uint32_t b = 0; b < places; ++b) {
                const bool expected =
                    (a == 0 && b == last) || (a == last && b == last) || (a == last / 2 && b == 0);
                EXPECT_EQ(pairSet(pairs, a, b), expected) << a << ", " << b;
            }
        }
    }
}

}  // namespace
}  // namespace loopfinder
