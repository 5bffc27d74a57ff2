// Every allocation of loopfinder-names' own code refused, each in a run of its own: the fault
// shim (support/fault_shim.cpp) fails each malloc, calloc and realloc that the companion's code
// makes (operator new included), once and from then on, and leaves Graphviz's, Expat's and the
// C library's own calls alone. The workloads are small and real-shaped: an edge list and a
// cmake --graphviz DOT file read by `data` into a folder that holds an earlier pair, and
// `loops` on loopfinder's output for such a pair, writing over an earlier list of loops.
// Each run must end as the clean run does (exit 0, the same output and files), or with exit 1
// and the one line that says memory ran out, every file as it was before the run; never a
// signal, never a temporary file left behind.
//
// LOOPFINDER_SWEEP_NAMES_PROGRAM points the sweep at another build of the companion;
// LOOPFINDER_SWEEP_FAMILIES and LOOPFINDER_SWEEP_TABLE as in own_allocation_sweep_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "fault_runs.h"
#include "program_runner.h"

namespace loopfinder::testing {
namespace {

const std::string kMemoryStop = "loopfinder-names: out of memory\n";

std::string namesProgram() {
    const char* other = std::getenv("LOOPFINDER_SWEEP_NAMES_PROGRAM");
    return other != nullptr && *other != '\0' ? other : LOOPFINDER_NAMES_PROGRAM;
}

std::string example(const std::string& name) {
    return readFile(std::string(LOOPFINDER_SOURCE_DIR) + "/examples/" + name);
}

// What a clean run of `program` on `workload` (under the shim, counting only) leaves.
FaultOutcome cleanRun(const std::string& program, const FaultWorkload& workload) {
    FaultOutcome clean;
    runFaulted(program, workload, {""},
               [&clean](std::size_t, const FaultOutcome& outcome) { clean = outcome; });
    return clean;
}

// The pair `data` writes for `graph`, a small edge list of its own: the files that an earlier
// run left where the swept runs write theirs.
std::map<std::string, std::string> earlierPair() {
    FaultWorkload earlier;
    earlier.name = "earlier pair";
    earlier.files["earlier.txt"] = "north -> south\nsouth -> east\neast -> north\n";
    earlier.arguments = {"data", "earlier.txt"};
    const FaultOutcome written = cleanRun(namesProgram(), earlier);
    EXPECT_EQ(written.exit_status, 0) << written.stderr_text;
    std::map<std::string, std::string> pair;
    for (const char* name : {"Data.txt", "names.txt"}) {
        pair[name] = fileAfter(written, name).value_or("");
    }
    return pair;
}

FaultWorkload dataWorkload(const std::string& name, const std::string& graph_file,
                           const std::vector<std::string>& options) {
    FaultWorkload workload;
    workload.name = name;
    workload.files = earlierPair();
    workload.files[graph_file] = example(graph_file);
    workload.arguments = {"data"};
    workload.arguments.insert(workload.arguments.end(), options.begin(), options.end());
    workload.arguments.push_back(graph_file);
    return workload;
}

// `loops` on what loopfinder printed for the pair of the example edge list, its list written
// over an earlier one.
FaultWorkload loopsWorkload() {
    FaultWorkload pair_run;
    pair_run.name = "pair";
    pair_run.files["named-edges.txt"] = example("named-edges.txt");
    pair_run.arguments = {"data", "named-edges.txt"};
    const FaultOutcome pair = cleanRun(namesProgram(), pair_run);
    EXPECT_EQ(pair.exit_status, 0) << pair.stderr_text;
    FaultWorkload loopfinder_run;
    loopfinder_run.name = "loopfinder";
    loopfinder_run.files["Data.txt"] = fileAfter(pair, "Data.txt").value_or("");
    const FaultOutcome found = cleanRun(LOOPFINDER_PROGRAM, loopfinder_run);
    EXPECT_EQ(found.exit_status, 0) << found.stderr_text;

    FaultWorkload workload;
    workload.name = "names loops, text to a file";
    workload.files["Data.txt"] = fileAfter(pair, "Data.txt").value_or("");
    workload.files["names.txt"] = fileAfter(pair, "names.txt").value_or("");
    workload.files["run.txt"] = found.stdout_text;
    workload.files["loops.txt"] = "the earlier list of loops\n";
    workload.arguments = {"loops", "--distinct", "--count", "--output", "loops.txt", "run.txt"};
    return workload;
}

// What a run with a refused allocation of the companion's own ended in: "complete",
// "memory stop", or a fault, which starts with "FAIL".
std::string judge(const FaultOutcome& run, const FaultOutcome& clean,
                  const FaultWorkload& workload) {
    if (run.killed_by != 0 || run.timed_out) {
        const char* place =
            run.state.signal_place[0] != '\0' ? run.state.signal_place : run.state.abort_caller;
        return std::string("FAIL: ") + (run.timed_out ? "hung" : strsignal(run.killed_by)) +
               " in " + place;
    }
    if (run.exit_status == 0) {
        if (run.files != clean.files) {
            return "FAIL: exit 0 with other files";
        }
        if (run.stdout_text != clean.stdout_text || run.stderr_text != clean.stderr_text) {
            return "FAIL: exit 0 with another output";
        }
        return "complete";
    }
    if (run.exit_status != 1) {
        return "FAIL: exit " + std::to_string(run.exit_status);
    }
    if (run.stderr_text != kMemoryStop) {
        return "FAIL: exit 1 without the one line naming memory";
    }
    if (!run.stdout_text.empty()) {
        return "FAIL: exit 1 with standard output";
    }
    if (run.files != workload.files) {
        return "FAIL: exit 1, and the files are not those from before the run";
    }
    return "memory stop";
}

// The allocations made while the pair is written, once both temporary files may be open: a
// refusal there left them behind. The earlier pair must stay, and nothing beside it.
TEST(NamesAllocationSweep, RefusedWhileThePairIsWrittenLeavesTheEarlierPair) {
    const std::string program = namesProgram();
    const FaultWorkload workload = dataWorkload("names data, edge list", "named-edges.txt", {});
    const CountedRun counted = countCalls(program, workload);
    ASSERT_EQ(counted.outcome.exit_status, 0) << counted.outcome.stderr_text;
    std::vector<OwnCall> calls;
    std::vector<std::string> faults;
    for (const OwnCall& call : counted.own_calls) {
        const bool writing_pair = std::any_of(
            call.functions.begin(), call.functions.end(),
            [](const std::string& f) { return f.find("::writeFilePair(") != std::string::npos; });
        if (writing_pair) {
            calls.push_back(call);
            faults.push_back(faultSetting(call.family, call.call, ENOMEM, false, true));
        }
    }
    ASSERT_FALSE(faults.empty()) << "no allocation of writeFilePair among the companion's "
                                 << counted.own_calls.size();
    runFaulted(program, workload, faults, [&](std::size_t i, const FaultOutcome& run) {
        SCOPED_TRACE(faults[i] + ", " + describeOwnCall(calls[i]));
        EXPECT_EQ(run.exit_status, 1) << run.stderr_text;
        EXPECT_EQ(run.stderr_text, kMemoryStop);
        EXPECT_EQ(run.files, workload.files);
    });
}

class NamesAllocationSweep : public ::testing::TestWithParam<int> {};

FaultWorkload workloadNumber(int number) {
    switch (number) {
        case 0:
            return dataWorkload("names data, edge list", "named-edges.txt", {});
        case 1:
            return dataWorkload("names data, DOT with --label", "build.gv", {"--label"});
        default:
            return loopsWorkload();
    }
}

TEST_P(NamesAllocationSweep, EachOwnAllocationRefusedEndsCompleteOrInTheMemoryStop) {
    const std::string program = namesProgram();
    const FaultWorkload workload = workloadNumber(GetParam());
    const CountedRun counted = countCalls(program, workload);
    ASSERT_EQ(counted.outcome.exit_status, 0) << counted.outcome.stderr_text;
    ASSERT_FALSE(counted.own_calls.empty()) << "the shim saw no allocation of the companion's own";
    const OwnAllocationSweep sweep = sweepOwnAllocations(
        program, workload, counted,
        [&](const FaultOutcome& run) { return judge(run, counted.outcome, workload); });
    for (const std::string& failure : sweep.failures) {
        ADD_FAILURE() << failure;
    }
    std::cout << sweep.table;
    if (const char* path = std::getenv("LOOPFINDER_SWEEP_TABLE")) {
        std::ofstream(path, std::ios::app) << sweep.table;
    }
}

std::string workloadTestName(const ::testing::TestParamInfo<int>& info) {
    constexpr const char* kNames[] = {"DataEdgeList", "DataDotLabels", "Loops"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Workloads, NamesAllocationSweep, ::testing::Values(0, 1, 2),
                         workloadTestName);

}  // namespace
}  // namespace loopfinder::testing
