/*
 * Runs a program many times as child processes with the fault shim preloaded, one fault setting to
 * each run, and turns what a child leaves behind into a FaultOutcome. startRun lays out a scratch
 * folder and forks, runAll keeps a pool of such children and reaps them, and collect reads the
 * folder back while its Run still holds it. Data comes back from the child through files: its
 * output, its working folder, a FaultState image and, for a counting run, a log of OwnCallRecords.
 * countCalls has to come before sweepOwnAllocations, which builds its fault settings from the
 * calls that were counted.
 */
#include "fault_runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "program_runner.h"
#include "support/scratch_directory.h"

namespace loopfinder::testing {

namespace {

// One run under the shim, in its own folder.
struct Run {
    pid_t pid = -1;
    // Held by pointer, so that moving a Run into runAll's map leaves the folder object itself in
    // place. It has to live until collect has read the results.
    std::unique_ptr<ScratchDirectory> scratch;
    // The parent's own limit, on the steady clock so that a change of the system time cannot end a
    // run early.
    std::chrono::steady_clock::time_point deadline;
};

// Fontconfig's configuration as Debian installs it.
constexpr const char* kSystemFontConfiguration = "/etc/fonts/fonts.conf";

// The shim ends a hang itself after this long and says where it was.
constexpr int kHangSeconds = 20;

// `own_calls_log`: where the shim records the program's own allocations, or "" for nowhere.
Run startRun(const std::string& program, const FaultWorkload& workload, const std::string& fault,
             const std::string& own_calls_log) {
    Run run;
    run.scratch = std::make_unique<ScratchDirectory>("fault-sweep");
    // The program works in a subfolder, so that the state, the captured output and the font
    // settings beside it do not show up in the files collect lists.
    const std::string work = run.scratch->file("work");
    ::mkdir(work.c_str(), 0755);
    for (const auto& [name, content] : workload.files) {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the fork.
        std::ofstream(work + "/" + name, std::ios::binary) << content;
    }
    // Fontconfig writes a font cache wherever it can when it finds none it can use, which a
    // refused open or allocation inside it makes it think; as root, into the system's cache,
    // where a scan cut short by a fault would stay for every later run on the machine. Its
    // cache of this run goes to a folder of the run's own, ahead of the system's caches, which
    // it reads as before.
    const std::string font_cache = run.scratch->file("font-cache");
    ::mkdir(font_cache.c_str(), 0755);
    std::ofstream(run.scratch->file("fonts.conf"))
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        << "<fontconfig>\n  <cachedir>" << font_cache << "</cachedir>\n"
        << "  <include ignore_missing=\"no\">" << kSystemFontConfiguration << "</include>\n"
        << "</fontconfig>\n";
    // putenv stores the pointer it is given and copies nothing, so this string and the other
    // settings passed to it below must stay alive until execv, as locals of this function do.
    const std::string font_setting = "FONTCONFIG_FILE=" + run.scratch->file("fonts.conf");
    {
        // The file gets its full size before the child starts, and the block closes it before the
        // fork. A child that never gets as far as writing to it leaves these initial values for
        // collect to read.
        std::ofstream state(run.scratch->file("state"), std::ios::binary);
        const FaultState empty{};
        state.write(reinterpret_cast<const char*>(&empty), sizeof empty);
    }
    const std::string state_setting = "LOOPFINDER_FAULT_STATE=" + run.scratch->file("state");
    const std::string fault_setting = "LOOPFINDER_FAULT=" + fault;
    const std::string log_setting = "LOOPFINDER_FAULT_OWN_CALLS=" + own_calls_log;
    // AddressSanitizer's runtime wants to be the first library; in the sanitizer build the shim
    // comes before it on purpose.
    const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
    // Options already in the environment are kept and this one is added after them:
    // "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
    const std::string sanitizer_setting =
        (sanitizer_options != nullptr ? std::string(sanitizer_options) + ":" : std::string()) +
        "verify_asan_link_order=0";
    const std::string stdout_path = run.scratch->file("stdout");
    const std::string stderr_path = run.scratch->file("stderr");
    // execv wants pointers to non-const characters but does not write through them. They point
    // into `program` and `workload`, which must not change before the exec; the list ends with a
    // null.
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : workload.arguments) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    // 30 seconds in all, 10 more than the shim waits, so that the shim gets to report a hang
    // before the parent kills the child.
    run.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds + 10);
    run.pid = ::fork();
    // The environment is changed only in the child, so the shim is not loaded into this process or
    // into addr2line. Failures leave by _exit, which neither runs the parent's exit handlers nor
    // flushes its copied buffers; they reach the judge as exit status 120 for the setup and 121
    // for the exec.
    if (run.pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The folder changes before execv, so a relative `program` would be looked up from the
        // working folder; callers need to pass an absolute path.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(work.c_str()) != 0) {
            ::_exit(120);
        }
        ::setenv("LD_PRELOAD", LOOPFINDER_FAULT_SHIM, 1);
        ::putenv(const_cast<char*>(state_setting.c_str()));
        if (!fault.empty()) {
            ::putenv(const_cast<char*>(fault_setting.c_str()));
        }
        if (!own_calls_log.empty()) {
            ::putenv(const_cast<char*>(log_setting.c_str()));
        }
        ::setenv("ASAN_OPTIONS", sanitizer_setting.c_str(), 1);
        ::putenv(const_cast<char*>(font_setting.c_str()));
        ::setenv("LOOPFINDER_FAULT_SECONDS", std::to_string(kHangSeconds).c_str(), 1);
        ::unsetenv("LOOPFINDER_BACKTRACE");
        ::execv(program.c_str(), arguments.data());
        ::_exit(121);
    }
    return run;
}

// Call it only after waitpid has returned the child's `status`, when the files no longer change.
// An exit fills exit_status and leaves killed_by at 0; a signal fills killed_by and leaves
// exit_status at -1.
FaultOutcome collect(Run& run, int status, bool timed_out) {
    FaultOutcome outcome;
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
            if (name != "." && name != "..") {
                outcome.files[name] = readFile(work + "/" + name);
            }
        }
        ::closedir(folder);
    }
    const std::string state = readFile(run.scratch->file("state"));
    // Copies no more than both sides hold: a short file leaves the rest of the state at its
    // initial values. The shim and this code must agree on the layout of FaultState.
    std::memcpy(&outcome.state, state.data(), std::min(state.size(), sizeof outcome.state));
    return outcome;
}

// Runs each fault setting, as many at once as the machine has cores, and hands on each outcome;
// `own_calls_log` as for startRun.
void runAll(const std::string& program, const FaultWorkload& workload,
            const std::vector<std::string>& faults, const std::string& own_calls_log,
            const std::function<void(std::size_t, const FaultOutcome&)>& judge) {
    // Keyed by process, since that is what waitpid returns. The index into `faults` travels with
    // the run because runs end in another order than they start. `judge` is called on this thread,
    // one outcome at a time, so it may change what it captures without a lock.
    std::map<pid_t, std::pair<std::size_t, Run>> running;
    // hardware_concurrency may return 0 when it cannot tell, and with no slot at all the loop
    // below would never start a run.
    const std::size_t parallel = std::max(1u, std::thread::hardware_concurrency());
    std::size_t next = 0;
    while (next < faults.size() || !running.empty()) {
        while (next < faults.size() && running.size() < parallel) {
            Run run = startRun(program, workload, faults[next], own_calls_log);
            const pid_t pid = run.pid;
            running.emplace(pid, std::make_pair(next++, std::move(run)));
        }
        int status = 0;
        // Takes whichever child has ended, so nothing else in this process may count on waiting
        // for a child of its own meanwhile. With none ended it returns 0 and the deadlines are
        // checked.
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0 && running.count(ended) != 0) {
            auto& [index, run] = running.at(ended);
            judge(index, collect(run, status, false));
            // Erasing drops the Run and its folder object, so it comes after collect. The loop
            // then goes round without the pause, to refill the slot and reap others that have
            // ended.
            running.erase(ended);
            continue;
        }
        // The shim ends a hang itself and says where; this is for a shim that could not.
        for (auto it = running.begin(); it != running.end();) {
            // The kill is followed by a blocking wait, so that the child is reaped and has stopped
            // writing before collect reads its files.
            if (std::chrono::steady_clock::now() > it->second.second.deadline) {
                ::kill(it->first, SIGKILL);
                ::waitpid(it->first, &status, 0);
                judge(it->second.first, collect(it->second.second, status, true));
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        ::poll(nullptr, 0, 1);
    }
}

// The functions at each offset into `program`, by addr2line: the one that holds it, after the
// functions inlined into it there, innermost first, when the build has their debug information.
std::map<unsigned long, std::vector<std::string>> functionsAt(
    const std::string& program, const std::set<unsigned long>& offsets) {
    std::map<unsigned long, std::vector<std::string>> names;
    // Given no address on its command line, addr2line would read them from standard input and wait
    // there.
    if (offsets.empty()) {
        return names;
    }
    ScratchDirectory scratch("fault-sweep-symbols");
    std::ostringstream command;
    // -a prints each address ahead of its frames, which is what marks the start of a group below,
    // since -i makes the number of frames vary.
    command << "addr2line -a -f -i -C -e '" << program << "'";
    for (const unsigned long offset : offsets) {
        // A return address points past its call, perhaps at the next function.
        command << " 0x" << std::hex << offset - 1;
    }
    command << " > '" << scratch.file("functions") << "'";
    // When addr2line is absent or fails, the sweep still runs; the calls merely have no function
    // names in the messages.
    if (std::system(command.str().c_str()) != 0) {
        return names;
    }
    // Each address on a line of its own, then a function and its source line for each frame.
    const std::vector<std::string> lines = linesOf(readFile(scratch.file("functions")));
    // Walks the offsets in the ascending order in which the command listed them. The map is keyed
    // by the offset itself, not by the one-less address asked about, so that countCalls can look
    // up a frame as it was recorded.
    auto offset = offsets.begin();
    std::vector<std::string>* functions = nullptr;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (lines[line].starts_with("0x") && offset != offsets.end()) {
            functions = &names[*offset++];
        } else if (functions != nullptr && lines[line] != "??") {
            functions->push_back(lines[line]);
            ++line;
        }
    }
    return names;
}

// "loopfinder::makeShapeMemory(unsigned long, unsigned long)" → "makeShapeMemory".
std::string shortName(const std::string& function) {
    std::size_t end = function.size();
    int depth = 0;
    // The name ends where its parameter list opens: the first '(' outside template arguments
    // that is not "(anonymous namespace)".
    for (std::size_t i = 0; i < function.size(); ++i) {
        // For "loopfinder::(anonymous namespace)::walk(int)" the first '(' is passed over and the
        // second ends the name. Without a parameter list the whole text is kept.
        if (function[i] == '<') {
            ++depth;
        } else if (function[i] == '>') {
            --depth;
        } else if (function[i] == '(' && depth == 0 &&
                   function.compare(i, 21, "(anonymous namespace)") != 0) {
            end = i;
            break;
        }
    }
    const std::string name = function.substr(0, end);
    depth = 0;
    // Looks backwards for the last "::" outside template arguments, which also drops a return type
    // ahead of it: "void ns::f<a::b>" gives "f<a::b>". The index stops at 1, so name[i - 1] stays
    // in range, and an empty name skips the loop.
    for (std::size_t i = name.size(); i-- > 1;) {
        if (name[i] == '>') {
            ++depth;
        } else if (name[i] == '<') {
            --depth;
        } else if (depth == 0 && name[i] == ':' && name[i - 1] == ':') {
            return name.substr(i + 1);
        }
    }
    return name;
}

}  // namespace

// An empty file comes back as an empty string and a missing one as nullopt, so callers can tell
// the two apart.
std::optional<std::string> fileAfter(const FaultOutcome& outcome, const std::string& name) {
    const auto found = outcome.files.find(name);
    if (found == outcome.files.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string faultSetting(FaultFamily family, unsigned long call, int error, bool persists,
                         bool own_only) {
    // With call 301, ENOMEM (12 on Linux) and both flags, a malloc gives "malloc:301:12:on:own".
    // The enum's value is the index into the names, so the two must keep the same order.
    return std::string(kFaultFamilyNames[static_cast<int>(family)]) + ":" + std::to_string(call) +
           ":" + std::to_string(error) + (persists ? ":on" : "") + (own_only ? ":own" : "");
}

void runFaulted(const std::string& program, const FaultWorkload& workload,
                const std::vector<std::string>& faults,
                const std::function<void(std::size_t, const FaultOutcome&)>& judge) {
    runAll(program, workload, faults, "", judge);
}

bool familyWanted(FaultFamily family) {
    const char* setting = std::getenv("LOOPFINDER_SWEEP_FAMILIES");
    if (setting == nullptr || *setting == '\0') {
        return true;
    }
    // Commas around both the list and the name make only whole names match: "pread" does not bring
    // in "read". A space after a comma counts as part of the name, so "open, write" takes open
    // alone.
    const std::string wanted = "," + std::string(setting) + ",";
    return wanted.find("," + std::string(kFaultFamilyNames[static_cast<int>(family)]) + ",") !=
           std::string::npos;
}

CountedRun countCalls(const std::string& program, const FaultWorkload& workload) {
    // The log needs a folder of its own, because the run's folder object is gone by the time
    // runAll returns.
    ScratchDirectory scratch("fault-sweep-count");
    const std::string log = scratch.file("own-calls");
    CountedRun counted;
    // Goes to runAll directly because runFaulted passes no log. The one empty setting makes a
    // single run without a fault, and the outcome is copied since it lasts only for the callback.
    runAll(program, workload, {""}, log,
           [&counted](std::size_t, const FaultOutcome& outcome) { counted.outcome = outcome; });
    const std::string records = readFile(log);
    // The division drops a record cut short at the end. The bytes are copied into real records
    // because the string's buffer need not be aligned for them.
    std::vector<OwnCallRecord> raw(records.size() / sizeof(OwnCallRecord));
    std::memcpy(raw.data(), records.data(), raw.size() * sizeof(OwnCallRecord));
    // A zero frame counts as an unused slot. The set asks about each address once, however many
    // allocations share it.
    std::set<unsigned long> offsets;
    for (const OwnCallRecord& record : raw) {
        for (const unsigned long frame : record.frames) {
            if (frame != 0) {
                offsets.insert(frame);
            }
        }
    }
    const std::map<unsigned long, std::vector<std::string>> names = functionsAt(program, offsets);
    for (const OwnCallRecord& record : raw) {
        OwnCall call;
        call.family = static_cast<FaultFamily>(record.family);
        call.call = record.call;
        call.size = record.size;
        for (const unsigned long frame : record.frames) {
            if (frame != 0 && names.count(frame) != 0) {
                const std::vector<std::string>& chain = names.at(frame);
                // One frame can add several names, the functions inlined there before the one that
                // holds them, so the list may be longer than the record's frames.
                call.functions.insert(call.functions.end(), chain.begin(), chain.end());
            }
        }
        counted.own_calls.push_back(std::move(call));
    }
    return counted;
}

// Names are shortened only here; OwnCall keeps them in full.
std::string describeOwnCall(const OwnCall& call) {
    std::string text = std::string(kFaultFamilyNames[static_cast<int>(call.family)]) + " " +
                       std::to_string(call.call) + " (" + std::to_string(call.size) + " bytes) in ";
    const char* separator = "";
    for (const std::string& function : call.functions) {
        text += separator + shortName(function);
        separator = " < ";
    }
    return text;
}

// `counted` must come from the same program and workload, since a call is known only by its number
// and the faulted run has to reach the same allocation under that number.
OwnAllocationSweep sweepOwnAllocations(
    const std::string& program, const FaultWorkload& workload, const CountedRun& counted,
    const std::function<std::string(const FaultOutcome&)>& judge) {
    OwnAllocationSweep sweep;
    std::ostringstream table;
    table << "| own allocation refused | workload | own calls | faulted runs | outcomes |\n"
             "|---|---|---|---|---|\n";
    for (const FaultFamily family :
         {FaultFamily::malloc, FaultFamily::calloc, FaultFamily::realloc}) {
        if (!familyWanted(family)) {
            continue;
        }
        // Points into `counted`, and stays parallel to `faults` below: entry i of both is the same
        // call, which is how a failure finds its description.
        std::vector<const OwnCall*> calls;
        for (const OwnCall& call : counted.own_calls) {
            if (call.family == family) {
                calls.push_back(&call);
            }
        }
        // Every call is refused in two separate runs, so 3 counted mallocs make 6 runs and two
        // rows of the table. A family without calls still gets its rows, with 0 runs and "-".
        for (const bool persists : {false, true}) {
            std::vector<std::string> faults;
            for (const OwnCall* call : calls) {
                // The last argument makes the shim count the program's own calls only, as the
                // numbers in `counted` do; counted among all calls, the same number would hit
                // another one.
                faults.push_back(faultSetting(family, call->call, ENOMEM, persists, true));
            }
            // Sorted by verdict, so the row reads the same in whatever order the runs end.
            std::map<std::string, int> tally;
            runFaulted(program, workload, faults, [&](std::size_t i, const FaultOutcome& run) {
                const std::string verdict = judge(run);
                ++tally[verdict];
                if (verdict.starts_with("FAIL")) {
                    sweep.failures.push_back(faults[i] + ", " + describeOwnCall(*calls[i]) + ": " +
                                             verdict +
                                             "\nstderr: " + run.stderr_text.substr(0, 600));
                }
            });
            std::string outcomes;
            for (const auto& [verdict, count] : tally) {
                outcomes += (outcomes.empty() ? "" : ", ") + verdict + " " + std::to_string(count);
            }
            table << "| " << kFaultFamilyNames[static_cast<int>(family)]
                  << (persists ? " from then on" : " once") << " | " << workload.name << " | "
                  << calls.size() << " | " << faults.size() << " | "
                  << (outcomes.empty() ? "-" : outcomes) << " |\n";
        }
    }
    sweep.table = table.str();
    return sweep;
}

}  // namespace loopfinder::testing
