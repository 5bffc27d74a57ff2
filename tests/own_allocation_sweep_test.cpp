// Every allocation of the program's own code refused, each in a run of its own: on the README's
// example, the fault shim (support/fault_shim.cpp) fails each malloc, calloc and realloc that
// the program's code makes (operator new included), once and from then on, and leaves the
// libraries' calls alone (fault_sweep_test.cpp samples those). Each run must end as complete as
// a clean one, or in the out-of-memory stop: exit 101 and its three lines, the lines held for
// standard output written whole, graph.png the previous one or the complete one; never a signal.
//
// LOOPFINDER_SWEEP_PROGRAM points the sweep at another build of the program,
// LOOPFINDER_SWEEP_FAMILIES narrows it (fault_runs.h), LOOPFINDER_SWEEP_TABLE names a file to
// which the table of outcomes is added.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fault_runs.h"
#include "program_runner.h"
#include "support/fault_state.h"

namespace loopfinder::testing {
namespace {

const std::string kPreviousPicture = "the previous picture\n";
const std::string kStopHint = "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace";

std::string programPath() {
    const char* other = std::getenv("LOOPFINDER_SWEEP_PROGRAM");
    return other != nullptr && *other != '\0' ? other : LOOPFINDER_PROGRAM;
}

FaultWorkload exampleWorkload() {
    FaultWorkload workload;
    workload.name = "example";
    workload.files["Data.txt"] =
        readFile(std::string(LOOPFINDER_SOURCE_DIR) + "/examples/Data.txt");
    workload.files["graph.png"] = kPreviousPicture;
    return workload;
}

struct CleanRun {
    std::string stdout_text;  // without the timing line
    std::string picture;
};

CleanRun cleanRunOf(const FaultOutcome& counted) {
    CleanRun clean;
    clean.stdout_text = withoutLastLine(counted.stdout_text);
    clean.picture = fileAfter(counted, "graph.png").value_or("");
    return clean;
}

// Whether standard error holds the out-of-memory stop and nothing else.
bool isMemoryStop(const std::string& stderr_text) {
    const std::vector<std::string> lines = linesOf(stderr_text);
    return lines.size() == 3 && lines[0].starts_with("thread 'main' stopped at ") &&
           lines[0].ends_with(":") && lines[1].starts_with("out of memory: ") &&
           lines[2] == kStopHint;
}

// What a run with a refused allocation of its own ended in: "complete", "memory stop", or a
// fault, which starts with "FAIL".
std::string judge(const FaultOutcome& run, const CleanRun& clean) {
    if (run.killed_by != 0 || run.timed_out) {
        const char* place =
            run.state.signal_place[0] != '\0' ? run.state.signal_place : run.state.abort_caller;
        return std::string("FAIL: ") + (run.timed_out ? "hung" : strsignal(run.killed_by)) +
               " in " + place;
    }
    if (run.files.size() != 2) {
        return "FAIL: left a temporary file or removed a file";
    }
    const std::optional<std::string> picture = fileAfter(run, "graph.png");
    if (run.exit_status == 0) {
        if (withoutLastLine(run.stdout_text) != clean.stdout_text || picture != clean.picture) {
            return "FAIL: exit 0 with another output or picture";
        }
        return run.stderr_text.empty() ? "complete" : "FAIL: exit 0 with a diagnostic";
    }
    if (run.exit_status != 101) {
        return "FAIL: exit " + std::to_string(run.exit_status);
    }
    if (!isMemoryStop(run.stderr_text)) {
        return "FAIL: 101 without the out-of-memory stop";
    }
    if (!run.stdout_text.empty() && !run.stdout_text.ends_with("\n")) {
        return "FAIL: stdout ends inside a line";
    }
    if (!clean.stdout_text.starts_with(run.stdout_text)) {
        return "FAIL: stdout is not what the run printed";
    }
    if (picture != kPreviousPicture && picture != clean.picture) {
        return "FAIL: graph.png is neither the previous picture nor the complete one";
    }
    return "memory stop";
}

// The allocation that g++ 12 freed twice: makeShapeMemory's, when the vector after the shape
// table could not be had (see doc/architecture.md). The stop must come with the lines printed
// before the picture.
TEST(OwnAllocationSweep, RefusedShapeMemoryEndsInTheMemoryStopWithTheHeldLines) {
    const std::string program = programPath();
    const FaultWorkload workload = exampleWorkload();
    const CountedRun counted = countCalls(program, workload);
    ASSERT_EQ(counted.outcome.exit_status, 0) << counted.outcome.stderr_text;
    const std::string& clean_stdout = counted.outcome.stdout_text;
    const std::size_t drawn = clean_stdout.find("Graph saved to graph.png\n");
    ASSERT_NE(drawn, std::string::npos) << clean_stdout;
    const std::string held = clean_stdout.substr(0, drawn);
    std::vector<OwnCall> calls;
    std::vector<std::string> faults;
    for (const OwnCall& call : counted.own_calls) {
        const bool in_shape_memory = std::any_of(
            call.functions.begin(), call.functions.end(),
            [](const std::string& f) { return f.find("::makeShapeMemory(") != std::string::npos; });
        if (in_shape_memory) {
            for (const bool persists : {false, true}) {
                calls.push_back(call);
                faults.push_back(faultSetting(call.family, call.call, ENOMEM, persists, true));
            }
        }
    }
    ASSERT_FALSE(faults.empty()) << "no allocation of makeShapeMemory among the program's "
                                 << counted.own_calls.size();
    runFaulted(program, workload, faults, [&](std::size_t i, const FaultOutcome& run) {
        SCOPED_TRACE(faults[i] + ", " + describeOwnCall(calls[i]));
        EXPECT_EQ(run.killed_by, 0) << strsignal(run.killed_by) << "\n" << run.stderr_text;
        EXPECT_EQ(run.exit_status, 101);
        EXPECT_TRUE(isMemoryStop(run.stderr_text)) << run.stderr_text;
        EXPECT_EQ(run.stdout_text, held);
        EXPECT_EQ(fileAfter(run, "graph.png"), kPreviousPicture);
    });
}

TEST(OwnAllocationSweep, EachOwnAllocationRefusedEndsCompleteOrInTheMemoryStop) {
    const std::string program = programPath();
    const FaultWorkload workload = exampleWorkload();
    const CountedRun counted = countCalls(program, workload);
    ASSERT_EQ(counted.outcome.exit_status, 0) << counted.outcome.stderr_text;
    ASSERT_FALSE(counted.own_calls.empty()) << "the shim saw no allocation of the program's own";
    const CleanRun clean = cleanRunOf(counted.outcome);
    const OwnAllocationSweep sweep =
        sweepOwnAllocations(program, workload, counted,
                            [&clean](const FaultOutcome& run) { return judge(run, clean); });
    for (const std::string& failure : sweep.failures) {
        ADD_FAILURE() << failure;
    }
    std::cout << sweep.table;
    if (const char* path = std::getenv("LOOPFINDER_SWEEP_TABLE")) {
        std::ofstream(path, std::ios::app) << sweep.table;
    }
}

}  // namespace
}  // namespace loopfinder::testing
