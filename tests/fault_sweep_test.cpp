// The fault sweep: the program runs on a few small workloads with the fault shim
// (support/fault_shim.cpp) preloaded; a clean run counts each family's calls, then each call is
// made to fail in turn. Whatever fails, the run must end as a user is promised: exit 0 with the
// clean run's output and picture, or the fatal stop (101 and its three lines), with standard
// output in whole lines, graph.png either the picture that was there before or a complete one,
// and no temporary file left behind.
//
// The sampled sweep (three calls of each family) runs with the suite; make fault-sweep fails
// every call (LOOPFINDER_SWEEP_CALLS=all). LOOPFINDER_SWEEP_PROGRAM points the sweep at another
// build of the program, LOOPFINDER_SWEEP_TABLE names a file for the table of outcomes.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

struct Workload {
    const char* name;
    std::optional<std::string> data;
};

std::vector<Workload> workloads() {
    return {
        {"example", readFile(std::string(LOOPFINDER_SOURCE_DIR) + "/examples/Data.txt")},
        {"bad number", "1:2,3\n2:x\n1,2\n"},
        {"empty file", ""},
        // 210 loops: a report panel tall enough that graph.png is written while it is drawn.
        {"long report", completeGraphData(22)},
    };
}

// What was there before every run, so that a run that leaves it is seen to.
const std::string kPreviousPicture = "the previous picture\n";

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

// LOOPFINDER_SWEEP_FAMILIES, such as "open,write", narrows the sweep to those families.
bool familyWanted(FaultFamily family) {
    const char* setting = std::getenv("LOOPFINDER_SWEEP_FAMILIES");
    if (setting == nullptr || *setting == '\0') {
        return true;
    }
    const std::string wanted = "," + std::string(setting) + ",";
    return wanted.find("," + std::string(kFaultFamilyNames[static_cast<int>(family)]) + ",") !=
           std::string::npos;
}

// The suite tries the same sample every time, so that a failure can be run again and a green
// run says the same of every machine; LOOPFINDER_SWEEP_SEED picks another sample of calls.
unsigned sweepSeed() {
    const char* setting = std::getenv("LOOPFINDER_SWEEP_SEED");
    return setting != nullptr && *setting != '\0'
               ? static_cast<unsigned>(std::strtoul(setting, nullptr, 10))
               : 0;
}

struct Outcome {
    int exit_status = -1;  // -1: ended by a signal
    int killed_by = 0;
    bool timed_out = false;
    std::string stdout_text;
    std::string stderr_text;
    std::optional<std::string> picture;  // graph.png's bytes, if any
    std::vector<std::string> other_files;
    FaultState state{};
};

// One run under the shim, in its own folder.
struct Run {
    pid_t pid = -1;
    std::unique_ptr<ScratchDirectory> scratch;
    std::chrono::steady_clock::time_point deadline;
};

constexpr int kHangSeconds = 20;

Run startRun(const Workload& workload, const std::string& fault) {
    Run run;
    run.scratch = std::make_unique<ScratchDirectory>("fault-sweep");
    const std::string work = run.scratch->file("work");
    ::mkdir(work.c_str(), 0755);
    if (workload.data) {
        std::ofstream(work + "/Data.txt", std::ios::binary) << *workload.data;
    }
    std::ofstream(work + "/graph.png", std::ios::binary) << kPreviousPicture;
    {
        std::ofstream state(run.scratch->file("state"), std::ios::binary);
        const FaultState empty{};
        state.write(reinterpret_cast<const char*>(&empty), sizeof empty);
    }
    const std::string program = programPath();
    const std::string state_setting = "LOOPFINDER_FAULT_STATE=" + run.scratch->file("state");
    const std::string fault_setting = "LOOPFINDER_FAULT=" + fault;
    const std::string stdout_path = run.scratch->file("stdout");
    const std::string stderr_path = run.scratch->file("stderr");
    run.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds + 10);
    run.pid = ::fork();
    if (run.pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(work.c_str()) != 0) {
            ::_exit(120);
        }
        ::setenv("LD_PRELOAD", LOOPFINDER_FAULT_SHIM, 1);
        ::putenv(const_cast<char*>(state_setting.c_str()));
        if (!fault.empty()) {
            ::putenv(const_cast<char*>(fault_setting.c_str()));
        }
        ::setenv("LOOPFINDER_FAULT_SECONDS", std::to_string(kHangSeconds).c_str(), 1);
        ::unsetenv("LOOPFINDER_BACKTRACE");
        char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), arguments);
        ::_exit(121);
    }
    return run;
}

Outcome collect(Run& run, int status, bool timed_out) {
    Outcome outcome;
    outcome.timed_out = timed_out;
    if (WIFEXITED(status)) {
        outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.killed_by = WTERMSIG(status);
    }
    outcome.stdout_text = readFile(run.scratch->file("stdout"));
    outcome.stderr_text = readFile(run.scratch->file("stderr"));
    const std::string work = run.scratch->file("work");
    if (DIR* folder = ::opendir(work.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "Data.txt" && name != "graph.png") {
                outcome.other_files.push_back(name);
            }
        }
        ::closedir(folder);
    }
    struct stat picture {};
    if (::stat((work + "/graph.png").c_str(), &picture) == 0) {
        outcome.picture = readFile(work + "/graph.png");
    }
    const std::string state = readFile(run.scratch->file("state"));
    std::memcpy(&outcome.state, state.data(), std::min(state.size(), sizeof outcome.state));
    return outcome;
}

// Runs each fault setting, as many at once as the machine has cores.
std::vector<Outcome> runAll(const Workload& workload, const std::vector<std::string>& faults) {
    std::vector<Outcome> outcomes(faults.size());
    std::map<pid_t, std::pair<std::size_t, Run>> running;
    const std::size_t parallel = std::max(1u, std::thread::hardware_concurrency());
    std::size_t next = 0;
    while (next < faults.size() || !running.empty()) {
        while (next < faults.size() && running.size() < parallel) {
            Run run = startRun(workload, faults[next]);
            const pid_t pid = run.pid;
            running.emplace(pid, std::make_pair(next++, std::move(run)));
        }
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0 && running.count(ended) != 0) {
            auto& [index, run] = running.at(ended);
            outcomes[index] = collect(run, status, false);
            running.erase(ended);
            continue;
        }
        // The shim ends a hang itself and says where; this is for a shim that could not.
        for (auto it = running.begin(); it != running.end();) {
            if (std::chrono::steady_clock::now() > it->second.second.deadline) {
                ::kill(it->first, SIGKILL);
                ::waitpid(it->first, &status, 0);
                outcomes[it->second.first] = collect(it->second.second, status, true);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        ::poll(nullptr, 0, 2);
    }
    return outcomes;
}

// The clean run's standard output without its last line, the only one that differs from run
// to run.
std::string withoutTimingLine(const std::string& text) {
    const std::size_t end = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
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

bool isProgramObject(const char* object) {
    const std::string program = programPath();
    const std::string name = program.substr(program.rfind('/') + 1);
    return name == object || std::strcmp(object, "libstdc++.so.6") == 0;
}

struct Reference {
    std::string stdout_text;  // timing line aside
    std::string picture;
};

// What a faulted run ended in: "same", "stop", "unreadable data", "library NAME", or a fault
// of the program's own, which starts with "FAIL".
std::string judge(const Outcome& run, const FaultKind& kind, const Reference& clean,
                  const Reference& without_data) {
    if (!run.other_files.empty()) {
        return "FAIL: left a temporary file";
    }
    const bool picture_kept = run.picture && *run.picture == kPreviousPicture;
    const auto stderr_lines = linesOf(run.stderr_text);
    const bool allocation = kind.family == FaultFamily::malloc ||
                            kind.family == FaultFamily::calloc ||
                            kind.family == FaultFamily::realloc;
    if (run.exit_status == 0) {
        const std::string out = withoutTimingLine(run.stdout_text);
        // An unreadable data file is read as an empty one, with a warning, as the manual says.
        if (out == without_data.stdout_text && run.picture == without_data.picture && !allocation &&
            isProgramObject(run.state.fault_caller) && stderr_lines.size() == 1 &&
            stderr_lines[0].starts_with("warning: ./Data.txt: ")) {
            return "unreadable data";
        }
        if (!onlyLibraryLines(stderr_lines, stderr_lines.size())) {
            return "FAIL: exit 0 with a diagnostic";
        }
        if (out == clean.stdout_text && run.picture == clean.picture) {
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
            if (!run.picture) {
                return "FAIL: the previous graph.png is gone";
            }
            ScratchDirectory check("fault-sweep-png");
            std::ofstream(check.file("graph.png"), std::ios::binary) << *run.picture;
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

TEST(FaultSweep, EveryFailedCallEndsAsPromised) {
    const unsigned seed = sweepSeed();
    std::ostringstream table;
    table << "| fault | workload | calls | faulted runs | outcomes |\n|---|---|---|---|---|\n";
    std::map<std::string, int> failures;
    for (const Workload& workload : workloads()) {
        const Outcome counted = runAll(workload, {""}).front();
        ASSERT_TRUE(counted.state.main_started) << "the shim was not loaded";
        Workload missing{workload.name, std::nullopt};
        const Outcome without_data = runAll(missing, {""}).front();
        const Reference clean{withoutTimingLine(counted.stdout_text), counted.picture.value_or("")};
        const Reference reference_without_data{withoutTimingLine(without_data.stdout_text),
                                               without_data.picture.value_or("")};
        for (const FaultKind& kind : kFaultKinds) {
            if (!familyWanted(kind.family)) {
                continue;
            }
            const unsigned long calls = counted.state.calls[static_cast<int>(kind.family)];
            std::vector<std::string> faults;
            for (const unsigned long call :
                 callsToFail(calls, seed + static_cast<unsigned>(&kind - kFaultKinds))) {
                faults.push_back(std::string(kFaultFamilyNames[static_cast<int>(kind.family)]) +
                                 ":" + std::to_string(call) + ":" + std::to_string(kind.error) +
                                 (kind.persists ? ":on" : ""));
            }
            const std::vector<Outcome> outcomes = runAll(workload, faults);
            std::map<std::string, int> tally;
            for (std::size_t i = 0; i < outcomes.size(); ++i) {
                const std::string verdict = judge(outcomes[i], kind, clean, reference_without_data);
                ++tally[verdict];
                if (verdict.rfind("FAIL", 0) == 0 && failures[verdict]++ < 3) {
                    ADD_FAILURE() << workload.name << ", " << faults[i] << ": " << verdict
                                  << "\nstdout tail: "
                                  << outcomes[i].stdout_text.substr(
                                         outcomes[i].stdout_text.size() -
                                         std::min<std::size_t>(80, outcomes[i].stdout_text.size()))
                                  << "\nstderr: " << outcomes[i].stderr_text.substr(0, 600)
                                  << "\nfaulted call by " << outcomes[i].state.fault_caller;
                }
            }
            table << "| " << kindName(kind) << " | " << workload.name << " | " << calls << " | "
                  << outcomes.size() << " | ";
            const char* separator = "";
            for (const auto& [verdict, count] : tally) {
                table << separator << verdict << " " << count;
                separator = ", ";
            }
            table << " |\n";
        }
    }
    std::cout << table.str();
    if (const char* path = std::getenv("LOOPFINDER_SWEEP_TABLE")) {
        std::ofstream(path) << table.str();
    }
    for (const auto& [verdict, count] : failures) {
        ADD_FAILURE() << count << " run(s): " << verdict;
    }
}

}  // namespace
}  // namespace loopfinder::testing
