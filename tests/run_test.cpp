/*
 * Runs the loop finder from outside through runProgram and checks what each run leaves behind:
 * exit status, standard output, standard error and, in some cases, graph.png. A RunOptions value
 * describes the input and surroundings of a run, and a RunResult carries the outcome back. Runs
 * that finish must give status 0 and are compared exactly up to the closing lines, whose duration
 * varies. Runs that stop early must give status 101 and a fixed layout of lines on standard error,
 * beginning with the source position of the stop.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "program_runner.h"

namespace loopfinder::testing {
namespace {

const std::string kHint = "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace";

// Four lines of an id with its neighbours, then the chain whose stretches are tried as loops. The
// 9 listed beside node 4 has no line of its own, and the run must still complete.
const std::string kSquareWithDiagonal =
    "1:2,4\n"
    "2:1,3,4\n"
    "3:2,4\n"
    "4:1,2,3,9\n"
    "1,2,3,4,2\n";

// The candidates are the stretches of three or more chain ids, each closed by its first id, taken
// start by start: 1,2,3,4,2 gives 3 + 2 + 1 = 6. The path 1 2 3 1 fails because 3 does not list 1,
// and 1 2 3 4 2 1 because 2 comes twice. The text is compared byte for byte, trailing spaces
// included.
const std::string kSquareTraceAndReport =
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
    "Is A Good Loop \n\n"
    "List of loops:\n"
    " \xE2\x80\xA2 Loop (1, 2, 3, 4, 1) is a cycle\n"
    " \xE2\x80\xA2 Loop (2, 3, 4, 2) is a cycle\n"
    " \xE2\x80\xA2 Loop (3, 4, 2, 3) is a cycle\n"
    "\n"
    "Graph saved to graph.png\n";

// The closing lines of a complete run; the duration itself varies from run to run.
void expectCompleteEnding(const RunResult& run, const std::string& before_ending,
                          const std::string& stderr_text = "") {
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.stderr_text, stderr_text);
    // This has to be an ASSERT: substr below throws when the output is shorter than before_ending.
    // It leaves only this helper, so the calling test goes on.
    ASSERT_EQ(run.stdout_text.compare(0, before_ending.size(), before_ending), 0)
        << run.stdout_text;
    const std::string ending = run.stdout_text.substr(before_ending.size());
    // The number must be in its shortest form: 1.5ms matches, 1.50ms and 0.5ms do not. Nanoseconds
    // are whole and stay below 1000, and zero is accepted only there. The bytes C2 B5 are the
    // micro sign in UTF-8.
    static const std::regex kEnding(
        "Job done\\.\\.\\.\nAlgorithm took [1-9][0-9]*(\\.[0-9]*[1-9])?(s|ms|\xC2\xB5s)\\.\n|"
        "Job done\\.\\.\\.\nAlgorithm took (0|[1-9][0-9]{0,2})ns\\.\n");
    EXPECT_TRUE(std::regex_match(ending, kEnding)) << ending;
}

TEST(CompleteRun, PrintsTraceThenReportThenDuration) {
    const RunResult run = runProgram({.data_file = kSquareWithDiagonal});
    expectCompleteEnding(run, "Starting...\n" + kSquareTraceAndReport);
}

TEST(CompleteRun, ArgumentsChangeNothing) {
    const RunResult run =
        runProgram({.data_file = kSquareWithDiagonal, .arguments = {"--help", "Data.txt", "-"}});
    expectCompleteEnding(run, "Starting...\n" + kSquareTraceAndReport);
}

TEST(CompleteRun, UnreadableDataGivesAnEmptyGraphAfterAWarning) {
    struct Case {
        const char* name;
        RunOptions options;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"no file",
         {},
         "warning: ./Data.txt: No such file or directory (os error 2); going on with an empty "
         "graph\n"},
        {"a directory",
         {.data_file_is_directory = true},
         "warning: ./Data.txt: Is a directory (os error 21); going on with an empty graph\n"},
        {"not UTF-8",
         {.data_file = "1:2,3\n2:3,1\n3:1,2\n1,2,3\n\xFF\n"},
         "warning: ./Data.txt:5:1: invalid UTF-8 byte 0xFF; going on with an empty graph\n"},
        {"no chain line", {.data_file = "1:2\n2:1\n"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCompleteEnding(runProgram(c.options),
                             "Starting...\nList of loops:\n\nGraph saved to graph.png\n",
                             c.warning);
    }
}

struct BadNumberCase {
    const char* data;
    const char* message;
    const char* parse;  // which of the three parses met it
};

TEST(FatalStop, BadNumberStopsTheRunBeforeTheSearch) {
    // Number texts are not trimmed: the space in " 3" and the carriage return before a line feed
    // both count as invalid digits. In "Nodes: 1" the id is the parse that stops the run, although
    // the neighbour has a space too. 18446744073709551616 is 2^64, one more than an unsigned
    // 64-bit number can hold.
    const std::vector<BadNumberCase> cases = {
        {"1:\n", "expected a number, found an error: Empty: empty text", "neighbour"},
        {":2\n", "expected a number, found an error: Empty: empty text", "id"},
        {"1:2\n1,,2\n", "expected a number, found an error: Empty: empty text", "chain"},
        {"Nodes: 1\n", "expected a number, found an error: InvalidDigit: invalid digit", "id"},
        {"1:2, 3\n", "expected a number, found an error: InvalidDigit: invalid digit", "neighbour"},
        {"1:2\r\n2:1\r\n", "expected a number, found an error: InvalidDigit: invalid digit",
         "neighbour"},
        {"1,-2\n3,4\n", "expected a number, found an error: InvalidDigit: invalid digit", "chain"},
        {"18446744073709551616:1\n",
         "expected a number, found an error: PosOverflow: too large (positive overflow)", "id"},
    };
    // Line and column are left open, so that edits to the source do not break the test.
    static const std::regex kStopLine(
        "thread 'main' stopped at src/graph_input/data_file\\.cpp:[0-9]+:[0-9]+:");
    std::map<std::string, std::set<std::string>> stop_lines_by_parse;
    for (const BadNumberCase& c : cases) {
        SCOPED_TRACE(c.data);
        const RunResult run = runProgram({.data_file = c.data});
        EXPECT_EQ(run.exit_status, 101);
        EXPECT_EQ(run.stdout_text, "Starting...\n");
        // The fourth line, where the number is, has tests of its own.
        const std::vector<std::string> lines = linesOf(run.stderr_text);
        // The indexing below needs all four lines, so a different count ends the test here.
        ASSERT_EQ(lines.size(), 4u) << run.stderr_text;
        EXPECT_TRUE(std::regex_match(lines[0], kStopLine)) << lines[0];
        EXPECT_EQ(lines[1], c.message);
        EXPECT_EQ(lines[2], kHint);
        EXPECT_TRUE(lines[3].starts_with("./Data.txt:")) << lines[3];
        stop_lines_by_parse[c.parse].insert(lines[0]);
    }
    // Each parse has one position of its own, and the three differ.
    std::set<std::string> all;
    // The eight cases fall into three groups: three for the neighbour, three for the id and two
    // for the chain. One stop line per group and three in the union together prove that no two
    // parses share a position.
    for (const auto& [parse, stop_lines] : stop_lines_by_parse) {
        EXPECT_EQ(stop_lines.size(), 1u) << parse;
        all.insert(stop_lines.begin(), stop_lines.end());
    }
    EXPECT_EQ(all.size(), 3u);
}

TEST(FatalStop, BacktraceReplacesTheHintWhenAskedFor) {
    const RunResult run =
        runProgram({.data_file = "1:x\n", .environment = {{"LOOPFINDER_BACKTRACE", "1"}}});
    EXPECT_EQ(run.exit_status, 101);
    const std::vector<std::string> lines = linesOf(run.stderr_text);
    // Only a minimum is asked for, since the number of stack frames is not fixed; the place of the
    // bad number is therefore looked up as the last line.
    ASSERT_GE(lines.size(), 4u) << run.stderr_text;
    EXPECT_EQ(lines[1], "expected a number, found an error: InvalidDigit: invalid digit");
    EXPECT_EQ(lines[2], "stack backtrace:");
    EXPECT_EQ(lines.back(), "./Data.txt:1:3: \"x\" is not a decimal id");
    EXPECT_EQ(run.stderr_text.find(kHint), std::string::npos);
    EXPECT_NE(run.stderr_text.find("extractListData"), std::string::npos) << run.stderr_text;
}

// A pipe that is full for a moment is no failure, even when it does not block the writer.
TEST(CompleteRun, WaitsForRoomInANonBlockingPipe) {
    const std::string data = ringData(100);
    const RunResult in_file = runProgram({.data_file = data});
    const RunResult in_pipe =
        runProgram({.data_file = data, .stdout_to_slow_nonblocking_pipe = true});
    EXPECT_EQ(in_pipe.exit_status, 0) << in_pipe.stderr_text;
    // 65536 bytes is the usual capacity of a Linux pipe. Output more than four times as long
    // cannot fit in at once, so the writer is bound to meet a full pipe.
    ASSERT_GT(in_file.stdout_text.size(), 65536u * 4);
    // Only the bytes before this offset are compared, because the two runs take different times.
    const std::size_t duration_line = in_file.stdout_text.rfind("Algorithm took");
    // Compared whole but not printed: a mismatch would dump a megabyte.
    EXPECT_TRUE(
        in_pipe.stdout_text.compare(0, duration_line, in_file.stdout_text, 0, duration_line) == 0)
        << "pipe got " << in_pipe.stdout_text.size() << " bytes";
}

TEST(FatalStop, FailedPrintingStopsTheRun) {
    struct Case {
        const char* name;
        RunOptions options;
        const char* message;
    };
    // Writing to /dev/full always fails with ENOSPC. For the closed pipe, the expected message and
    // status 101 mean that SIGPIPE must not end the process first. The short output is there
    // because a failure has to be noticed even when little is printed.
    const std::vector<Case> cases = {
        {"full device",
         {.data_file = ringData(200), .stdout_path = "/dev/full"},
         "failed printing to stdout: No space left on device (os error 28)"},
        {"reader gone",
         {.data_file = ringData(200), .stdout_to_closed_pipe = true},
         "failed printing to stdout: Broken pipe (os error 32)"},
        {"file-size limit",
         {.data_file = ringData(200), .file_size_limit = 64 << 10},
         "failed printing to stdout: File too large (os error 27)"},
        {"full device, short output",
         {.data_file = kSquareWithDiagonal, .stdout_path = "/dev/full"},
         "failed printing to stdout: No space left on device (os error 28)"},
        // The stop for the bad number cannot print what it holds, so that is the failure.
        {"full device, bad number",
         {.data_file = "1:x\n", .stdout_path = "/dev/full"},
         "failed printing to stdout: No space left on device (os error 28)"},
    };
    static const std::regex kStopLine(
        "thread 'main' stopped at src/common/console_output\\.cpp:[0-9]+:[0-9]+:");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runProgram(c.options);
        EXPECT_EQ(run.exit_status, 101);
        const std::vector<std::string> lines = linesOf(run.stderr_text);
        // Three lines, not four: even the bad-number case must not add the line that places the
        // number in the data.
        ASSERT_EQ(lines.size(), 3u) << run.stderr_text;
        EXPECT_TRUE(std::regex_match(lines[0], kStopLine)) << lines[0];
        EXPECT_EQ(lines[1], c.message);
        EXPECT_EQ(lines[2], kHint);
        // The picture is written only once everything before it has been printed.
        EXPECT_NE(::access((run.directory + "/graph.png").c_str(), F_OK), 0);
    }
}

// 520 nodes give 134,421 loops, a report of more lines than the picture can hold: the whole
// report is printed with its empty line, and then the run stops without touching graph.png.
TEST(FatalStop, ReportTooLongForThePictureStopsAfterPrintingIt) {
    constexpr int kSize = 520;
    // A chain of n ids has (n-1)(n-2)/2 stretches of three or more: 519 * 518 / 2 = 134,421 here,
    // and 4 * 3 / 2 = 6 for the five ids of kSquareWithDiagonal.
    constexpr std::size_t kLoops = (kSize - 1) * (kSize - 2) / 2;
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char stdout_path[] = "/tmp/loopfinder-long-report-XXXXXX";
    const int stdout_fd = ::mkstemp(stdout_path);
    ASSERT_GE(stdout_fd, 0);
    // Known content put in place beforehand, so that any write to graph.png would show.
    const std::string existing = "an earlier picture";
    const RunResult run = runProgram({.data_file = completeGraphData(kSize),
                                      .existing_graph_png = existing,
                                      .stdout_path = stdout_path});
    // Read in pieces: the output is a few hundred megabytes.
    std::size_t line_feeds = 0;
    std::string tail;
    char chunk[1 << 16];
    // The count is signed so that both the end of the file (0) and a read error (-1) end the loop.
    for (ssize_t got = 0; (got = ::read(stdout_fd, chunk, sizeof chunk)) > 0;) {
        line_feeds += static_cast<std::size_t>(std::count(chunk, chunk + got, '\n'));
        tail.append(chunk, static_cast<std::size_t>(got));
        // Keeps the last 200 bytes, enough for the final loop line: after a full chunk the tail
        // can hold 200 + 65536 bytes, and the first 65536 are dropped.
        tail.erase(0, tail.size() > 200 ? tail.size() - 200 : 0);
    }
    ::close(stdout_fd);
    ::unlink(stdout_path);

    // The checks come after the output file is unlinked, so a failing ASSERT cannot leave it
    // behind.
    EXPECT_EQ(run.exit_status, 101);
    const std::vector<std::string> lines = linesOf(run.stderr_text);
    ASSERT_EQ(lines.size(), 3u) << run.stderr_text;
    EXPECT_TRUE(lines[1].starts_with("arithmetic overflow: ")) << lines[1];
    // The message must contain 134422, one more than the number of loops.
    EXPECT_NE(lines[1].find(std::to_string(kLoops + 1)), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], kHint);
    // The start line, three per candidate, the heading, a line per loop and the empty line.
    EXPECT_EQ(line_feeds, 1 + 3 * kLoops + 1 + kLoops + 1);
    // The last candidate is the chain's last three ids. Ending on the empty line also shows that
    // no "Graph saved" line followed.
    EXPECT_TRUE(tail.ends_with("\n \xE2\x80\xA2 Loop (518, 519, 520, 518) is a cycle\n\n")) << tail;
    EXPECT_EQ(readFile(run.directory + "/graph.png"), existing);
    // The directory has to last until graph.png has been read back.
    std::filesystem::remove_all(run.directory);
}

}  // namespace
}  // namespace loopfinder::testing
