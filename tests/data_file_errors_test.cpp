// What the program says about a data file it cannot use: a bad number stops the run with a last
// line that points into the file, and a file read as empty gets a warning while the run goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace loopfinder::testing {
namespace {

// The third line of a stop, compared whole; the note with the position comes after it, as the very
// last line.
const std::string kHint = "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace";

// One data file and the two lines of the stop that depend on it. Both are compared whole, so a
// change of wording in the program has to be made here too.
struct BadFileCase {
    const char* name;
    std::string data;
    std::string message;  // the second line of the stop
    std::string note;     // its fourth, last line
};

// Text of no length gets this message wherever it turns up: between two commas, after a colon or
// before one.
const std::string kEmpty = "expected a number, found an error: Empty: empty text";
const std::string kInvalid = "expected a number, found an error: InvalidDigit: invalid digit";
// The case for this one uses 18446744073709551616, which is 2^64, one more than the largest
// unsigned 64-bit number.
const std::string kTooLarge =
    "expected a number, found an error: PosOverflow: too large (positive overflow)";

// Node lines "1:2" up to beyond the first piece of 256 KiB the program reads.
const std::string kLongStart = [] {
    std::string lines;
    for (int k = 0; k < 70000; ++k) {
        lines += "1:2\n";
    }
    return lines;
}();

// Ids from `from` to `to`, both included, with no comma at the end. chainOf(1, 30) is 80
// characters long: 51 digits and 29 commas.
std::string chainOf(int from, int to) {
    std::string chain;
    for (int id = from; id <= to; ++id) {
        chain += std::to_string(id) + (id < to ? "," : "");
    }
    return chain;
}

TEST(BadDataFile, TheStopEndsWithWhereTheNumberIs) {
    // Lines and columns count from 1, and a column is where the offending piece starts, even an
    // empty one. After chainOf(1, 30) the two commas stand in columns 81 and 82, so the empty id
    // is at 82; the excerpt keeps 20 characters before that column and 20 from it on. An overlong
    // piece is quoted by its first 40 characters.
    const std::vector<BadFileCase> cases = {
        {"two commas in the chain", "1:2\n1,,2\n", kEmpty, "./Data.txt:2:3: empty id in \"1,,2\""},
        {"a node without neighbours", "1:\n", kEmpty,
         "./Data.txt:1:3: node without neighbours in \"1:\""},
        {"two commas in a node line", "1:2,,3\n", kEmpty,
         "./Data.txt:1:5: empty neighbour id in \"1:2,,3\""},
        {"a node without id", ":5\n", kEmpty, "./Data.txt:1:1: empty node id in \":5\""},
        {"Windows line endings", "Title\r\n1:2\r\n2:1\r\n", kInvalid,
         "./Data.txt:2:3: \"2\\r\" is not a decimal id (a Windows line ending?)"},
        {"a carriage return inside", "1,2\r3\n", kInvalid,
         "./Data.txt:1:3: \"2\\r3\" is not a decimal id (a carriage return)"},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "1:2\n",
         kInvalid, "./Data.txt:1:1: \"\\u{FEFF}1\" starts with a byte-order mark (EF BB BF)"},
        {"a space", "1:2, 3\n", kInvalid, "./Data.txt:1:5: \" 3\" is not a decimal id (a space)"},
        {"a tab", "1:\t2\n", kInvalid, "./Data.txt:1:3: \"\\t2\" is not a decimal id (a tab)"},
        {"a minus sign", "1,-2\n3,4\n", kInvalid,
         "./Data.txt:1:3: \"-2\" is not a decimal id (a minus sign)"},
        {"a number too large", "18446744073709551616:1\n", kTooLarge,
         "./Data.txt:1:1: \"18446744073709551616\" is too large for a 64-bit id"},
        {"a title with a colon", "Nodes: 1\n", kInvalid,
         "./Data.txt:1:1: \"Nodes\" is not a decimal id"},
        {"multi-byte characters on earlier lines",
         "Graphe orient\xC3\xA9 \xE2\x80\xA2 \xC3\xA9t\xC3\xA9\n1:2\n2:1,x\n", kInvalid,
         "./Data.txt:3:5: \"x\" is not a decimal id"},
        {"beyond the first piece of the file", kLongStart + "3:4,5,,6\n", kEmpty,
         "./Data.txt:70001:7: empty neighbour id in \"3:4,5,,6\""},
        {"a long piece", "1:2," + std::string(50, 'x') + "\n", kInvalid,
         "./Data.txt:1:5: \"" + std::string(40, 'x') + "...\" is not a decimal id"},
        {"an empty piece far into a long line", chainOf(1, 30) + ",," + chainOf(31, 60) + "\n",
         kEmpty, "./Data.txt:1:82: empty id in \"...4,25,26,27,28,29,30,,31,32,33,34,35,36,3...\""},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runProgram({.data_file = c.data});
        EXPECT_EQ(run.exit_status, 101);
        // Nothing but the greeting may be out by then: the stop comes before the list of loops.
        EXPECT_EQ(run.stdout_text, "Starting...\n");
        const std::vector<std::string> lines = linesOf(run.stderr_text);
        // Fatal, since the checks below index four lines.
        ASSERT_EQ(lines.size(), 4u) << run.stderr_text;
        // Only the start is compared, which leaves the position within the source file free to
        // change.
        EXPECT_TRUE(lines[0].starts_with("thread 'main' stopped at src/graph_input/data_file.cpp:"))
            << lines[0];
        EXPECT_EQ(lines[1], c.message);
        EXPECT_EQ(lines[2], kHint);
        EXPECT_EQ(lines[3], c.note);
    }
}

// Default options stand for a run without a data file.
struct UnreadableCase {
    const char* name;
    RunOptions options;
    std::string warning;
};

TEST(BadDataFile, AFileReadAsEmptyGetsOneWarningAndTheRunGoesOn) {
    const std::string going_on = "; going on with an empty graph\n";
    const std::vector<UnreadableCase> cases = {
        {"no file", {}, "warning: ./Data.txt: No such file or directory (os error 2)" + going_on},
        {"a directory",
         {.data_file_is_directory = true},
         "warning: ./Data.txt: Is a directory (os error 21)" + going_on},
        {"not UTF-8",
         {.data_file = "1:2,3\n2:3,1\n# caf\xC3\xA9 \xE9t\xE9\n1,2,3\n"},
         "warning: ./Data.txt:3:8: invalid UTF-8 byte 0xE9" + going_on},
        {"not UTF-8 after a bad number",
         {.data_file = "1:x\n" + kLongStart + "\xC3\n"},
         "warning: ./Data.txt:70002:1: invalid UTF-8 byte 0xC3" + going_on},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runProgram(c.options);
        EXPECT_EQ(run.exit_status, 0);
        // Equality with all of stderr also rules out a second warning.
        EXPECT_EQ(run.stderr_text, c.warning);
        EXPECT_TRUE(run.stdout_text.starts_with(
            "Starting...\nList of loops:\n\nGraph saved to graph.png\nJob done...\n"))
            << run.stdout_text;
    }
}

}  // namespace
}  // namespace loopfinder::testing
