/*
 * Checks the report's text in each of its forms against the others. Fixed examples settle the
 * exact bytes of the whole report and of single lines; a randomised test then takes the whole
 * report as the reference for the printed one and for the lines fetched by index. The loops are
 * views into a chain that each test keeps alive beside them.
 */
#include "report/loop_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "report/layout/report_lines.h"
#include "support/stdout_capture.h"
#include "support/text_panel.h"

namespace loopfinder {
namespace {

// The longest id in decimal, 18446744073709551615, with 20 digits.
constexpr NodeId kLargestId = std::numeric_limits<std::uint64_t>::max();

// Loop views over `chain`, each given as (first position, stretch length).
LoopList viewsOf(const Chain& chain, const std::vector<std::pair<std::size_t, std::size_t>>& at) {
    LoopList loops;
    for (const auto& [first, count] : at) {
        // The loop borrows the chain's ids, so the chain must outlive the list and must not be
        // resized. The position plus the length may not exceed the chain's size.
        loops.push_back(Loop{std::span<const NodeId>(chain).subspan(first, count)});
    }
    return loops;
}

TEST(GenerateFullListToOutput, WorkedExampleByteForByte) {
    // Stretches 1,2,3 and 4,5 close to the loops 1,2,3,1 and 4,5,4.
    const Chain chain = {1, 2, 3, 4, 5};
    // Spelled out byte by byte, so that the bullet is plainly the three UTF-8 bytes E2 80 A2 and
    // each line ends in a single line feed.
    const std::string expected =
        "\x4C\x69\x73\x74\x20\x6F\x66\x20\x6C\x6F\x6F\x70\x73\x3A\x0A"
        "\x20\xE2\x80\xA2\x20\x4C\x6F\x6F\x70\x20\x28\x31\x2C\x20\x32\x2C\x20\x33\x2C\x20\x31"
        "\x29\x20\x69\x73\x20\x61\x20\x63\x79\x63\x6C\x65\x0A"
        "\x20\xE2\x80\xA2\x20\x4C\x6F\x6F\x70\x20\x28\x34\x2C\x20\x35\x2C\x20\x34"
        "\x29\x20\x69\x73\x20\x61\x20\x63\x79\x63\x6C\x65\x0A";
    const std::string report = generate_full_list_to_output(viewsOf(chain, {{0, 3}, {3, 2}}));
    EXPECT_EQ(report, expected);
    EXPECT_EQ(report.size(), 80u);
}

TEST(GenerateFullListToOutput, EmptyListIsJustTheHeading) {
    EXPECT_EQ(generate_full_list_to_output({}), "List of loops:\n");
}

TEST(GenerateFullListToOutput, OverlappingViewsOfOneChainEachGetTheirLine) {
    // The chain 1,2,3,4,2 yields these three viable loops, in search order.
    const Chain chain = {1, 2, 3, 4, 2};
    // The closing id is the stretch's own first id, not the chain's next one: the first view is
    // followed by 2 in the chain, yet its line closes with 1.
    EXPECT_EQ(generate_full_list_to_output(viewsOf(chain, {{0, 4}, {1, 3}, {2, 3}})),
              "List of loops:\n"
              " \xE2\x80\xA2 Loop (1, 2, 3, 4, 1) is a cycle\n"
              " \xE2\x80\xA2 Loop (2, 3, 4, 2) is a cycle\n"
              " \xE2\x80\xA2 Loop (3, 4, 2, 3) is a cycle\n");
}

TEST(GenerateFullListToOutput, RepeatsAndExtremeIdsAreWrittenInPlace) {
    const Chain chain = {0, kLargestId, 0, 7, 7, 7};
    // The first line ends in two zeros, one from the stretch and one closing it. The same view
    // given twice gets two lines, as equal loops are not merged.
    EXPECT_EQ(generate_full_list_to_output(viewsOf(chain, {{0, 3}, {3, 3}, {3, 3}})),
              "List of loops:\n"
              " \xE2\x80\xA2 Loop (0, 18446744073709551615, 0, 0) is a cycle\n"
              " \xE2\x80\xA2 Loop (7, 7, 7, 7) is a cycle\n"
              " \xE2\x80\xA2 Loop (7, 7, 7, 7) is a cycle\n");
}

// The ids are expected as given, with no closing id added, and the verdict follows the flag alone.
struct LineCase {
    std::vector<NodeId> path_list;
    bool is_loop_viable;
    std::string line;
};

TEST(GenerateTextToOutput, WritesEveryIdWithSeparatorsBetweenAndTheVerdict) {
    // The single id 42 is written once, where the full list would close it with a second 42. The
    // path 1, 2, 3, 1 appears under both verdicts, so the ids cannot decide the wording.
    const std::vector<LineCase> cases = {
        {{}, true, " \xE2\x80\xA2 Loop () is a cycle\n"},
        {{42}, true, " \xE2\x80\xA2 Loop (42) is a cycle\n"},
        {{1, 2, 3, 1}, true, " \xE2\x80\xA2 Loop (1, 2, 3, 1) is a cycle\n"},
        {{1, 2, 3, 1}, false, " \xE2\x80\xA2 Loop (1, 2, 3, 1) is not a cycle\n"},
        {{}, false, " \xE2\x80\xA2 Loop () is not a cycle\n"},
        {{0}, false, " \xE2\x80\xA2 Loop (0) is not a cycle\n"},
        {{kLargestId, 0, 10, 100},
         true,
         " \xE2\x80\xA2 Loop (18446744073709551615, 0, 10, 100) is a cycle\n"},
        {{5, 5, 5}, true, " \xE2\x80\xA2 Loop (5, 5, 5) is a cycle\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(generate_text_to_output(c.path_list, c.is_loop_viable), c.line);
    }
}

TEST(GenerateTextToOutput, IdsOfEveryDigitCountAreWrittenWhole) {
    // Both sides of each power of ten: 9, 10, 99, 100, ... up to 20 digits.
    std::vector<NodeId> ids;
    std::string listed;
    // No end condition here, since the largest power, 10^19, must still be listed before the loop
    // stops.
    for (NodeId power = 10;; power *= 10) {
        for (const NodeId id : {power - 1, power}) {
            ids.push_back(id);
            listed += (listed.empty() ? "" : ", ") + std::to_string(id);
        }
        // Leaves before the next multiplication would overflow. 10^18 is below the bound of about
        // 1.8 × 10^18 and goes on to 10^19, which is above it and stops.
        if (power > kLargestId / 10) {
            break;
        }
    }
    ids.push_back(kLargestId);
    listed += ", " + std::to_string(kLargestId);
    EXPECT_EQ(generate_text_to_output(ids, true),
              " \xE2\x80\xA2 Loop (" + listed + ") is a cycle\n");
}

// The report streamed from the loop views is the report built whole, byte for byte, and the
// panel's lines are that report's lines. Loops view the chain anywhere, up to its very end,
// repeat and overlap; a few are views of another list or empty, as no search makes them.
TEST(PrintLoopReport, SameBytesAndLinesAsTheReportBuiltWhole) {
    // A fixed seed makes a failing round come back on every run.
    std::mt19937_64 random(20261214);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // From 0 to 39 ids. An empty chain gets no loops at all, so that round compares the bare
        // heading.
        Chain chain(random() % 40);
        for (NodeId& id : chain) {
            // Ids of every digit count, 1 to 20.
            const auto digits = 1 + random() % 20;
            NodeId bound = 1;
            // Builds 10^digits, so 3 digits give a bound of 1000 and ids up to 999. It is skipped
            // for 20 digits, because 10^20 does not fit in 64 bits; the raw random number is used
            // then.
            for (auto k = digits; k > 0 && digits < 20; --k) {
                bound *= 10;
            }
            id = digits == 20 ? random() : random() % bound;
        }
        // Stored apart from the chain, so its loops cannot be sliced from the chain's text and
        // must be written digit by digit.
        const Chain elsewhere = {5, 0, kLargestId};
        LoopList loops;
        const std::size_t count = random() % 30;
        for (std::size_t k = 0; k < count && !chain.empty(); ++k) {
            // About one loop in sixteen is empty and one in sixteen comes from the other list; the
            // rest view the chain.
            const std::size_t kind = random() % 16;
            if (kind == 0) {
                // An empty stretch has no first id to repeat, so its line reads "Loop ()".
                loops.push_back(Loop{});
            } else if (kind == 1) {
                loops.push_back(Loop{std::span<const NodeId>(elsewhere).subspan(random() % 3)});
            } else {
                const std::size_t first = random() % chain.size();
                // At least one id and at most all that remain, so a view can end exactly at the
                // chain's end.
                const std::size_t length = 1 + random() % (chain.size() - first);
                loops.push_back(Loop{std::span<const NodeId>(chain).subspan(first, length)});
            }
        }
        const std::string whole = generate_full_list_to_output(loops);
        EXPECT_EQ(captureStdout([&] { printLoopReport(loops, chain); }), whole);
        const std::vector<std::string_view> lines = splitReportLines(whole);
        // Must stop the test on a mismatch, because the loop below uses each line's number to
        // index into the loops.
        ASSERT_EQ(reportLineCount(loops), lines.size());
        std::string scratch;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // The returned view may point into the scratch string, so it is compared before the
            // next call overwrites it.
            EXPECT_EQ(reportLine(loops, k, scratch), lines[k]);
        }
    }
}

}  // namespace
}  // namespace loopfinder
