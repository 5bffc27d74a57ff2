// A run cut short by SIGINT, SIGTERM or SIGHUP leaves whole lines: standard output holds a
// prefix of the complete run's output that ends with a line feed, and the program ends by
// the signal, as a line-buffered program would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "program_runner.h"

namespace loopfinder::testing {
namespace {

const std::string& ringOf400() {
    static const std::string data = ringData(400);
    return data;
}

// The output of a run that nothing stopped, without its duration line, which varies.
const std::string& completeOutput() {
    static const std::string output = [] {
        const RunResult run = runProgram({.data_file = ringOf400()});
        EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
        return run.stdout_text.substr(0, run.stdout_text.rfind("Algorithm took"));
    }();
    return output;
}

// What a stopped run left behind: whole lines, a prefix of the complete output.
void expectWholeLinesOfTheCompleteOutput(std::string output) {
    const std::string& complete = completeOutput();
    // A signal may come after the last line but before the end of the process.
    if (output.size() > complete.size() && output.rfind(complete, 0) == 0 &&
        output.compare(complete.size(), 14, "Algorithm took") == 0) {
        output.resize(complete.size());
    }
    ASSERT_LE(output.size(), complete.size());
    if (!output.empty()) {
        EXPECT_EQ(output.back(), '\n') << "torn line after byte " << output.rfind('\n');
    }
    // Compared whole but not printed: a mismatch would dump megabytes.
    EXPECT_TRUE(std::memcmp(output.data(), complete.data(), output.size()) == 0)
        << "not a prefix of the complete output";
}

// Standard output in a file: the signal comes once the file has grown to a given size, so
// while the trace is being written or, last, while the picture is being drawn.
TEST(InterruptedRun, LeavesWholeLinesInAFileAndEndsByTheSignal) {
    struct Moment {
        int signal;
        off_t least_output;
    };
    const off_t trace_and_report = static_cast<off_t>(completeOutput().size()) -
                                   static_cast<off_t>(std::strlen("Graph saved to graph.png\n"));
    const std::vector<Moment> moments = {{SIGINT, 0},
                                         {SIGTERM, 1},
                                         {SIGHUP, 4 << 20},
                                         {SIGTERM, 20 << 20},
                                         {SIGINT, trace_and_report}};
    int ended_by_signal = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE("signal " + std::to_string(moment.signal) + " at " +
                     std::to_string(moment.least_output) + " bytes");
        StartedProgram program = startProgram({.data_file = ringOf400()});
        while (sizeOf(program.stdout_file) < moment.least_output && stillRunning(program)) {
            ::usleep(100);
        }
        ::kill(program.pid, moment.signal);
        const RunResult run = finishProgram(program);
        if (run.exit_status == 0) {
            // The run was over before the signal came: on a loaded machine, now and then.
            EXPECT_EQ(run.stdout_text.rfind(completeOutput(), 0), 0u);
            continue;
        }
        ++ended_by_signal;
        EXPECT_EQ(run.killed_by, moment.signal) << run.stderr_text;
        EXPECT_EQ(run.stderr_text, "");
        EXPECT_GE(run.stdout_text.size(), static_cast<std::size_t>(moment.least_output));
        expectWholeLinesOfTheCompleteOutput(run.stdout_text);
    }
    EXPECT_GE(ended_by_signal, 3);
}

std::string readUpTo(int fd, std::size_t size) {
    std::string text;
    char chunk[65536];
    while (text.size() < size) {
        const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, size - text.size()));
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

// Standard output in a pipe that the test reads: the signal comes while the program waits
// for room in the middle of writing its buffer, which it finishes before it ends.
TEST(InterruptedRun, LeavesWholeLinesInAPipeWhileWaitingForItsReader) {
    struct Moment {
        int signal;
        std::size_t read_before;
    };
    const std::vector<Moment> moments = {
        {SIGTERM, 1}, {SIGINT, (3 << 20) + 5}, {SIGHUP, (11 << 20) + 77}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE("signal " + std::to_string(moment.signal) + " after " +
                     std::to_string(moment.read_before) + " bytes");
        StartedProgram program =
            startProgram({.data_file = ringOf400(), .stdout_to_pipe_for_test = true});
        std::string output = readUpTo(program.stdout_pipe, moment.read_before);
        ASSERT_EQ(output.size(), moment.read_before);
        ::usleep(20 * 1000);
        ::kill(program.pid, moment.signal);
        output += readUpTo(program.stdout_pipe, std::string::npos);
        ::close(program.stdout_pipe);
        const RunResult run = finishProgram(program);
        EXPECT_EQ(run.killed_by, moment.signal) << run.stderr_text;
        expectWholeLinesOfTheCompleteOutput(output);
    }
}

// A reader that never drains the pipe cannot hold the run: a second signal ends it at once.
TEST(InterruptedRun, ASecondSignalEndsARunWaitingForItsReader) {
    StartedProgram program =
        startProgram({.data_file = ringOf400(), .stdout_to_pipe_for_test = true});
    ASSERT_EQ(readUpTo(program.stdout_pipe, 1).size(), 1u);
    ::usleep(20 * 1000);
    ::kill(program.pid, SIGTERM);
    ::usleep(20 * 1000);
    ::kill(program.pid, SIGINT);
    const RunResult run = finishProgram(program);
    ::close(program.stdout_pipe);
    EXPECT_EQ(run.killed_by, SIGINT) << run.stderr_text;
}

}  // namespace
}  // namespace loopfinder::testing
