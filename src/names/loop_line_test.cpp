/*
 * Tests the line reader from three sides: lines made by the report writer come back as their ids,
 * other lines of a run give neither loop nor error, and damaged loop lines give an error with line
 * and column. The first test feeds a whole report through the reader line by line, so the report's
 * other lines pass through it too.
 */
#include "names/loop_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/loop_report.h"

namespace loopfinder::names {
namespace {

// The lines the program's own report writes read back to the ids it was given: the reader and
// the writer share their words.
TEST(LoopLine, TheReportsOwnLinesReadBackToTheirIds) {
    // Holds the largest 64-bit id and 0, the two ends of the range an id can have.
    const Chain chain = {1, 2, 3, 18446744073709551615ull, 0, 42};
    // The loops are views into `chain`, which has to outlive them: the first is 1, 2, 3 and the
    // second 3, 18446744073709551615, 0, 42.
    const LoopList loops = {Loop{std::span<const NodeId>(chain).subspan(0, 3)},
                            Loop{std::span<const NodeId>(chain).subspan(2, 4)}};
    const std::string report = generate_full_list_to_output(loops);
    std::vector<std::vector<std::uint64_t>> read;
    std::vector<std::uint64_t> ids;
    std::size_t number = 0;
    // The step to the next line counts on every line of the report, the last included, ending in a
    // line feed.
    for (std::size_t at = 0; at < report.size(); at = report.find('\n', at) + 1) {
        const LoopLine line = readLoopLine(
            std::string_view(report).substr(at, report.find('\n', at) - at), ++number, ids);
        EXPECT_FALSE(line.error);
        if (line.is_loop) {
            read.push_back(ids);
        }
    }
    // Each loop comes back one id longer than it was given, since the written line repeats the
    // first id at its close.
    EXPECT_EQ(read, (std::vector<std::vector<std::uint64_t>>{
                        {1, 2, 3, 1}, {3, 18446744073709551615ull, 0, 42, 3}}));
}

// The last two lines start as a loop line does and fail at the end alone, one by its words and one
// by a trailing space.
TEST(LoopLine, OtherLinesAreNoLoops) {
    std::vector<std::uint64_t> ids;
    for (const char* line :
         {"List of loops:", "Testing Path: 1 2 3 1 ", "Is A Good Loop ", "", "Algorithm took 1ms.",
          " \xE2\x80\xA2 Loop (1, 2, 3, 1) is not a cycle",
          " \xE2\x80\xA2 Loop (1, 2, 3, 1) is a cycle "}) {
        const LoopLine read = readLoopLine(line, 1, ids);
        EXPECT_FALSE(read.is_loop || read.error) << line;
    }
}

TEST(LoopLine, AnIdThatDoesNotReadIsAnErrorAtItsPlace) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Columns count characters, so the three bytes of the bullet are one column and the first id
    // stands in column 10. In the last case the id is one above the largest 64-bit value.
    const Case cases[] = {
        {" \xE2\x80\xA2 Loop (1, x, 3, 1) is a cycle", "run:4:13: expected a node id"},
        {" \xE2\x80\xA2 Loop (1,2) is a cycle", "run:4:11: expected \", \""},
        {" \xE2\x80\xA2 Loop () is a cycle", "run:4:10: expected a node id"},
        {" \xE2\x80\xA2 Loop (18446744073709551616) is a cycle", "run:4:10: expected a node id"},
    };
    std::vector<std::uint64_t> ids;
    for (const Case& c : cases) {
        const LoopLine read = readLoopLine(c.line, 4, ids);
        ASSERT_TRUE(read.is_loop && read.error) << c.line;
        EXPECT_EQ(errorText("run", *read.error), c.error);
    }
}

}  // namespace
}  // namespace loopfinder::names
