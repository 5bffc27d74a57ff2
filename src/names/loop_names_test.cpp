/*
 * Checks the rewriting of loop lines against one small map of names: good lines become chains,
 * other lines give nothing, and an unnamed id or a wrong separator gives an error whose text
 * includes its line and column.
 */
#include "names/loop_names.h"

#include <gtest/gtest.h>

namespace loopfinder::names {
namespace {

// The space in "web server" makes its written form quoted, while the non-ASCII name is written
// bare.
const std::map<std::uint64_t, std::string> kNames = {
    {1, "web server"}, {2, "db"}, {3, "Zo\xC3\xAB"}, {18446744073709551615ull, "last"}};

TEST(LoopNames, LoopLinesTakeNamesThatReadBack) {
    const auto loop = namedLoop(" \xE2\x80\xA2 Loop (1, 2, 3, 1) is a cycle", 7, kNames);
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->error);
    EXPECT_EQ(loop->text, "\"web server\" -> db -> Zo\xC3\xAB -> \"web server\"");
    // The largest 64-bit id has to be parsed without loss to find its name.
    const auto wide = namedLoop(
        " \xE2\x80\xA2 Loop (18446744073709551615, 2, 3, 18446744073709551615) is a cycle", 1,
        kNames);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->text, "last -> db -> Zo\xC3\xAB -> last");
}

TEST(LoopNames, OtherLinesAreNoLoops) {
    for (const char* line : {"List of loops:", "Testing Path: 1 2 3 1 ", "Is A Good Loop ", "",
                             "Algorithm took 1ms."}) {
        EXPECT_FALSE(namedLoop(line, 1, kNames)) << line;
    }
}

TEST(LoopNames, AnIdWithoutANameIsAnErrorAtItsPlace) {
    // The id 9 is well formed but not in the map; it stands in column 13, the bullet counting as
    // one column.
    const auto loop = namedLoop(" \xE2\x80\xA2 Loop (1, 9, 3, 1) is a cycle", 12, kNames);
    ASSERT_TRUE(loop && loop->error);
    EXPECT_EQ(errorText("run.txt", *loop->error), "run.txt:12:13: node id 9 has no name");
    const auto bad = namedLoop(" \xE2\x80\xA2 Loop (1,2) is a cycle", 3, kNames);
    ASSERT_TRUE(bad && bad->error);
    EXPECT_EQ(errorText("run.txt", *bad->error), "run.txt:3:11: expected \", \"");
}

}  // namespace
}  // namespace loopfinder::names
