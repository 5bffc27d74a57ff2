#include "names/data_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loopfinder::names {
namespace {

// A triangle 1 -> 2 -> 3 -> 1 with a chord 1 -> 3; a second line for 3 that the search never
// reads, as it reads the first line of an id alone; a title line that loopfinder passes over.
constexpr std::string_view kData =
    "Written by loopfinder-names\n1:2,3\n2:3\n3:1\n3:2\n1,2,3,1,2,3\n";

struct FitCase {
    std::vector<std::uint64_t> loop;
    const char* misfit;  // empty when the loop is a cycle of the graph
};

TEST(DataGraph, ALoopFitsWhenEachStepIsAnEdgeOfTheLineTheSearchReads) {
    const DataGraphRead read = readDataGraph(kData, "Data.txt");
    ASSERT_EQ(read.error, "");
    const FitCase cases[] = {
        {{1, 2, 3, 1}, ""},
        {{3, 1, 2, 3}, ""},
        {{1, 3, 1}, ""},
        {{3, 2, 3}, "no edge 3 -> 2"},  // on 3's second line only
        {{2, 1, 2}, "no edge 2 -> 1"},
        {{1, 2, 3, 4, 1}, "no edge 3 -> 4"},
        {{4, 1, 4}, "no edge 4 -> 1"},  // 4 has no node line
        {{1, 2, 3}, "it does not end at its first node"},
        {{1}, "it does not end at its first node"},
        {{}, "it does not end at its first node"},
        {{3, 1, 3, 1, 3}, "it enters node 3 twice"},
        {{1, 2, 3, 1, 2, 3, 1}, "it enters node 1 twice"},
    };
    std::vector<std::uint32_t> numbers;
    for (const FitCase& c : cases) {
        const std::optional<std::string> misfit = loopNumbers(read.graph, c.loop, numbers);
        EXPECT_EQ(misfit.value_or(""), c.misfit) << ::testing::PrintToString(c.loop);
        if (!misfit) {
            ASSERT_EQ(numbers.size(), c.loop.size() - 1);
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                EXPECT_EQ(idOfNumber(read.graph, numbers[k]), c.loop[k]);
            }
        }
    }
}

// What loopfinder stops on, loopfinder-names reports as the error of its command, with the
// place that loopfinder's own note gives.
TEST(DataGraph, ADataFileThatDoesNotReadIsAnErrorWithItsPlace) {
    EXPECT_EQ(readDataGraph("1:2\n2:x\n", "d/Data.txt").error,
              "d/Data.txt:2:3: \"x\" is not a decimal id");
    EXPECT_EQ(readDataGraph("1:2\n1,,2\n", "Data.txt").error, "Data.txt:2:3: empty id in \"1,,2\"");
    EXPECT_EQ(readDataGraph("1:2\n\xE9:1\n", "Data.txt").error,
              "Data.txt:2:1: invalid UTF-8 byte 0xE9");
}

}  // namespace
}  // namespace loopfinder::names
