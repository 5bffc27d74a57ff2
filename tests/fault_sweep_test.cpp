// The fault sweep: the program runs on a few small workloads with the fault shim
// (support/fault_shim.cpp) preloaded; a clean run counts each family's calls, then each call is
// made to fail in turn. Whatever fails, the run must end as a user is promised: exit 0 with the
// clean run's output and picture, or the fatal stop (101 and its three lines), with standard
// output in whole lines, graph.png either the picture that was there before or a complete one,
// and no temporary file left behind.
//
// The sampled sweep (three calls of each family, whoever makes them) runs with the suite;
// make fault-sweep fails every call (LOOPFINDER_SWEEP_CALLS=all). Every allocation of the
// program's own code is failed in the suite too, by own_allocation_sweep_test.cpp.
// LOOPFINDER_SWEEP_PROGRAM points the sweep at another build of the program,
// LOOPFINDER_SWEEP_TABLE names a file to which the table of outcomes is added.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fault_runs.h"
#include "program_runner.h"
#include "support/fault_state.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"

namespace loopfinder::testing {
namespace {

// Faults that end inside a library the program cannot mend: a crash, a hang or an abort there,
// after one of its own calls was made to fail, is listed under its name instead of failing the
// sweep.
struct LibraryFault {
    const char* object;
    const char* reason;
};
constexpr LibraryFault kLibraryFaults[] = {
    {"libfontconfig.so.1",
     "Fontconfig dereferences the null of a refused allocation while it reads its configuration "
     "and crashes, or loops, instead of reporting the failure"},
    {"libexpat.so.1",
     "Expat, which reads Fontconfig's configuration files, hands Fontconfig the refusal that "
     "Fontconfig then mishandles"},
};

// How a family is made to fail, and whether from the chosen call on.
struct FaultKind {
    FaultFamily family;
    int error;
    bool persists;
};
constexpr FaultKind kFaultKinds[] = {
    {FaultFamily::malloc, ENOMEM, false},  {FaultFamily::malloc, ENOMEM, true},
    {FaultFamily::calloc, ENOMEM, false},  {FaultFamily::calloc, ENOMEM, true},
    {FaultFamily::realloc, ENOMEM, false}, {FaultFamily::realloc, ENOMEM, true},
    {FaultFamily::open, EMFILE, false},    {FaultFamily::open, EACCES, false},
    {FaultFamily::open, ENOSPC, false},    {FaultFamily::read, EIO, false},
    {FaultFamily::pread, EIO, false},      {FaultFamily::write, ENOSPC, false},
    {FaultFamily::write, ENOSPC, true},    {FaultFamily::write, EFBIG, true},
    {FaultFamily::close, EIO, false},      {FaultFamily::rename, EIO, false},
};

// What was there before every run, so that a run that leaves it is seen to.
const std::string kPreviousPicture = "the previous picture\n";

std::vector<FaultWorkload> workloads() {
    const std::pair<const char*, std::string> data[] = {
        {"example", readFile(std::string(LOOPFINDER_SOURCE_DIR) + "/examples/Data.txt")},
        {"bad number", "1:2,3\n2:x\n1,2\n"},
        {"empty file", ""},
        // 210 loops: a report panel tall enough that graph.png is written while it is drawn.
        {"long report", completeGraphData(22)},
    };
    std::vector<FaultWorkload> all;
    for (const auto& [name, text] : data) {
        FaultWorkload workload;
        workload.name = name;
        workload.files["Data.txt"] = text;
        workload.files["graph.png"] = kPreviousPicture;
        all.push_back(std::move(workload));
    }
    return all;
}

std::string programPath() {
    const char* other = std::getenv("LOOPFINDER_SWEEP_PROGRAM");
    return other != nullptr && *other != '\0' ? other : LOOPFINDER_PROGRAM;
}

// How many calls of each family to fail: LOOPFINDER_SWEEP_CALLS, a number or "all"; 3 when unset.
unsigned long callsPerFamily() {
    const char* setting = std::getenv("LOOPFINDER_SWEEP_CALLS");
    if (setting == nullptr || *setting == '\0') {
        return 3;
    }
    return std::strcmp(setting, "all") == 0 ? ~0ul : std::strtoul(setting, nullptr, 10);
}

// The suite tries the same sample every time, so that a failure can be run again and a green
// run says the same of every machine; LOOPFINDER_SWEEP_SEED picks another sample of calls.
unsigned sweepSeed() {
    const char* setting = std::getenv("LOOPFINDER_SWEEP_SEED");
    return setting != nullptr && *setting != '\0'
               ? static_cast<unsigned>(std::strtoul(setting, nullptr, 10))
               : 0;
}

// Whether lines of standard error are all a library's own: Fontconfig prints its errors there,
// some over two lines and some with bytes of garbage in them, so anything that does not look
// like the program's own diagnostic counts as the library's.
bool onlyLibraryLines(const std::vector<std::string>& stderr_lines, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = stderr_lines[i];
        if (line.starts_with("thread 'main' stopped at ") || line.starts_with("warning: ") ||
            line.starts_with("note: ") || line.starts_with("stack backtrace")) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> listedLibrary(const char* object) {
    for (const LibraryFault& fault : kLibraryFaults) {
        if (std::strcmp(object, fault.object) == 0) {
            return std::string(fault.object);
        }
    }
    return std::nullopt;
}

struct Reference {
    std::string stdout_text;  // timing line aside
    std::string picture;
};

// What a faulted run ended in: "same", "stop", "unreadable data", "library NAME", or a fault
// of the program's own, which starts with "FAIL".
std::string judge(const FaultOutcome& run, const FaultKind& kind, const Reference& clean,
                  const Reference& without_data) {
    for (const auto& [name, content] : run.files) {
        if (name != "Data.txt" && name != "graph.png") {
            return "FAIL: left a temporary file";
        }
    }
    const std::optional<std::string> picture = fileAfter(run, "graph.png");
    const bool picture_kept = picture == kPreviousPicture;
    const auto stderr_lines = linesOf(run.stderr_text);
    const bool allocation = kind.family == FaultFamily::malloc ||
                            kind.family == FaultFamily::calloc ||
                            kind.family == FaultFamily::realloc;
    if (run.exit_status == 0) {
        const std::string out = withoutLastLine(run.stdout_text);
        // An unreadable data file is read as an empty one, with a warning, as the manual says.
        if (out == without_data.stdout_text && picture == without_data.picture && !allocation &&
            run.state.fault_by_program != 0 && stderr_lines.size() == 1 &&
            stderr_lines[0].starts_with("warning: ./Data.txt: ")) {
            return "unreadable data";
        }
        if (!onlyLibraryLines(stderr_lines, stderr_lines.size())) {
            return "FAIL: exit 0 with a diagnostic";
        }
        if (out == clean.stdout_text && picture == clean.picture) {
            return "same";
        }
        // A library that met a fault of its own may carry on with less than it had.
        if (auto library = listedLibrary(run.state.fault_caller)) {
            return "library " + *library;
        }
        return "FAIL: exit 0 with another output or picture";
    }
    if (run.exit_status == 101) {
        // The stop line, the message, the hint, and for a fault in the data file a note.
        std::size_t stop = stderr_lines.size();
        while (stop > 0 && !stderr_lines[stop - 1].starts_with("thread 'main' stopped at ")) {
            --stop;
        }
        const std::size_t count = stop + 2;
        if (stop == 0 || count > stderr_lines.size() || count + 1 < stderr_lines.size() ||
            stderr_lines[stop - 1].back() != ':' || stderr_lines[count - 2].empty() ||
            stderr_lines[count - 1] != "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace" ||
            !onlyLibraryLines(stderr_lines, stop - 1)) {
            return "FAIL: 101 without the three stop lines";
        }
        if (allocation && stderr_lines[count - 2].find("no font found") != std::string::npos) {
            return "FAIL: a refused allocation named a missing font";
        }
        if (!run.stdout_text.empty() && run.stdout_text.back() != '\n') {
            return "FAIL: stdout ends inside a line";
        }
        if (clean.stdout_text.rfind(run.stdout_text, 0) != 0 &&
            without_data.stdout_text.rfind(run.stdout_text, 0) != 0) {
            return "FAIL: stdout is not what the run printed";
        }
        if (!picture_kept) {
            if (!picture) {
                return "FAIL: the previous graph.png is gone";
            }
            ScratchDirectory check("fault-sweep-png");
            std::ofstream(check.file("graph.png"), std::ios::binary) << *picture;
            if (!readPngImage(check.file("graph.png"))) {
                return "FAIL: graph.png is not a complete picture";
            }
        }
        return "stop";
    }
    // Where a crash or a hang was (the first frame outside libc), or who called abort.
    const char* place =
        run.state.signal_place[0] != '\0' ? run.state.signal_place : run.state.abort_caller;
    if (auto library = listedLibrary(place)) {
        return "library " + *library;
    }
    const bool hung = run.timed_out || run.state.hung != 0;
    if (hung) {
        return std::string("FAIL: hung in ") + run.state.signal_place;
    }
    if (run.killed_by != 0) {
        return "FAIL: killed by " + std::string(strsignal(run.killed_by)) + " in " +
               (run.state.signal_place[0] != '\0' ? run.state.signal_place
                                                  : run.state.abort_caller);
    }
    return "FAIL: exit " + std::to_string(run.exit_status);
}

// The calls to fail: all of them, or the first, the last and some between.
std::vector<unsigned long> callsToFail(unsigned long calls, unsigned seed) {
    const unsigned long wanted = callsPerFamily();
    std::vector<unsigned long> chosen;
    if (calls <= wanted) {
        for (unsigned long call = 1; call <= calls; ++call) {
            chosen.push_back(call);
        }
        return chosen;
    }
    chosen = {1, calls};
    while (chosen.size() < wanted) {
        seed = seed * 1103515245u + 12345u;
        chosen.push_back(2 + (seed >> 8) % (calls - 2));
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

std::string kindName(const FaultKind& kind) {
    return std::string(kFaultFamilyNames[static_cast<int>(kind.family)]) + " " +
           strerrorname_np(kind.error) + (kind.persists ? " from then on" : " once");
}

// "same 3, stop 2" from the tally of verdicts; "-" for none.
std::string tallyText(const std::map<std::string, int>& tally) {
    std::string text;
    for (const auto& [verdict, count] : tally) {
        text += (text.empty() ? "" : ", ") + verdict + " " + std::to_string(count);
    }
    return text.empty() ? "-" : text;
}

TEST(FaultSweep, EveryFailedCallEndsAsPromised) {
    const std::string program = programPath();
    const unsigned seed = sweepSeed();
    std::ostringstream table;
    table << "| fault | workload | calls (own) | faulted runs | outcomes, own code's call failed | "
             "outcomes, a library's call failed |\n|---|---|---|---|---|---|\n";
    std::map<std::string, int> failures;
    for (const FaultWorkload& workload : workloads()) {
        FaultOutcome counted;
        runFaulted(program, workload, {""},
                   [&counted](std::size_t, const FaultOutcome& outcome) { counted = outcome; });
        ASSERT_TRUE(counted.state.main_started) << "the shim was not loaded";
        FaultWorkload missing = workload;
        missing.files.erase("Data.txt");
        FaultOutcome without_data;
        runFaulted(
            program, missing, {""},
            [&without_data](std::size_t, const FaultOutcome& outcome) { without_data = outcome; });
        Reference clean;
        clean.stdout_text = withoutLastLine(counted.stdout_text);
        clean.picture = fileAfter(counted, "graph.png").value_or("");
        Reference reference_without_data;
        reference_without_data.stdout_text = withoutLastLine(without_data.stdout_text);
        reference_without_data.picture = fileAfter(without_data, "graph.png").value_or("");
        for (const FaultKind& kind : kFaultKinds) {
            if (!familyWanted(kind.family)) {
                continue;
            }
            const auto family = static_cast<int>(kind.family);
            const unsigned long calls = counted.state.calls[family];
            std::vector<std::string> faults;
            for (const unsigned long call :
                 callsToFail(calls, seed + static_cast<unsigned>(&kind - kFaultKinds))) {
                faults.push_back(faultSetting(kind.family, call, kind.error, kind.persists, false));
            }
            // By whose call failed: the program's own code's, or a library's.
            std::map<std::string, int> tally[2];
            runFaulted(program, workload, faults, [&](std::size_t i, const FaultOutcome& run) {
                const std::string verdict = judge(run, kind, clean, reference_without_data);
                ++tally[run.state.fault_by_program != 0 ? 0 : 1][verdict];
                if (verdict.rfind("FAIL", 0) == 0 && failures[verdict]++ < 3) {
                    ADD_FAILURE() << workload.name << ", " << faults[i] << ": " << verdict
                                  << "\nstdout tail: "
                                  << run.stdout_text.substr(
                                         run.stdout_text.size() -
                                         std::min<std::size_t>(80, run.stdout_text.size()))
                                  << "\nstderr: " << run.stderr_text.substr(0, 600)
                                  << "\nfaulted call by " << run.state.fault_caller
                                  << (run.state.fault_by_program != 0 ? " (the program's own)"
                                                                      : "");
                }
            });
            table << "| " << kindName(kind) << " | " << workload.name << " | " << calls;
            if (kind.family <= FaultFamily::realloc) {
                table << " (" << counted.state.own_calls[family] << ")";
            }
            table << " | " << faults.size() << " | " << tallyText(tally[0]) << " | "
                  << tallyText(tally[1]) << " |\n";
        }
    }
    std::cout << table.str();
    if (const char* path = std::getenv("LOOPFINDER_SWEEP_TABLE")) {
        std::ofstream(path, std::ios::app) << table.str();
    }
    for (const auto& [verdict, count] : failures) {
        ADD_FAILURE() << count << " run(s): " << verdict;
    }
}

}  // namespace
}  // namespace loopfinder::testing
