#pragma once

// Runs a program under the fault shim (support/fault_shim.cpp), for the fault sweeps: each run
// in a scratch folder of its own holding the files of a workload, as many runs at once as the
// machine has cores; and a counting run that names the functions behind each allocation of the
// program's own code. Nothing here knows which program it runs or what it should do.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fault_state.h"

namespace loopfinder::testing {

// What a run starts from: the files put in its working folder, by name, and its arguments.
struct FaultWorkload {
    std::string name;
    std::map<std::string, std::string> files;
    std::vector<std::string> arguments;
};

struct FaultOutcome {
    int exit_status = -1;  // -1: ended by a signal
    int killed_by = 0;
    bool timed_out = false;
    std::string stdout_text;
    std::string stderr_text;
    std::map<std::string, std::string> files;  // the working folder's files after the run
    FaultState state{};
};

// The content of the file `name` after the run, if there is one.
std::optional<std::string> fileAfter(const FaultOutcome& outcome, const std::string& name);

// The shim's setting that fails the `call`th call of `family` with `error`: only that call, or
// every one from it on (`persists`); counting all calls, or only the program's own (`own_only`).
std::string faultSetting(FaultFamily family, unsigned long call, int error, bool persists,
                         bool own_only);

// Runs `program` on `workload` once for each of `faults` (a setting of faultSetting, or "" for
// a run that only counts) and hands each outcome to `judge` with the index of its fault, as the
// runs end; an outcome is not kept, so that a sweep of thousands of runs holds one at a time.
void runFaulted(const std::string& program, const FaultWorkload& workload,
                const std::vector<std::string>& faults,
                const std::function<void(std::size_t, const FaultOutcome&)>& judge);

// Whether the sweep takes `family`: LOOPFINDER_SWEEP_FAMILIES, such as "open,write", narrows
// it to those; unset, it takes every family.
bool familyWanted(FaultFamily family);

// An allocation made by the program's own code, as a counting run saw it.
struct OwnCall {
    FaultFamily family = FaultFamily::malloc;
    unsigned long call = 0;  // among the family's own calls, from 1
    unsigned long size = 0;  // bytes asked for
    // The functions of the program's innermost frames, innermost first, with those inlined
    // into them where the build has debug information.
    std::vector<std::string> functions;
};

// A run without a fault that records every allocation of the program's own code, its
// functions named from the executable's symbols (by addr2line, from binutils).
struct CountedRun {
    FaultOutcome outcome;
    std::vector<OwnCall> own_calls;
};
CountedRun countCalls(const std::string& program, const FaultWorkload& workload);

// "malloc 301 (16384 bytes) in makeShapeMemory < makeBackwardWalk", for a failure message.
std::string describeOwnCall(const OwnCall& call);

// The sweep of the program's own allocations: each that `counted` saw (of the families
// familyWanted takes) refused in a run of its own, once and from then on, the libraries' calls
// left alone. `judge` names each outcome, a fault with a name that starts with "FAIL".
struct OwnAllocationSweep {
    std::string table;                  // a Markdown table of the outcomes, by kind of fault
    std::vector<std::string> failures;  // one line for each run that ended in a fault
};
OwnAllocationSweep sweepOwnAllocations(
    const std::string& program, const FaultWorkload& workload, const CountedRun& counted,
    const std::function<std::string(const FaultOutcome&)>& judge);

}  // namespace loopfinder::testing
