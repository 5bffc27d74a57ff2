#pragma once

// Runs the built program as a user would: in a fresh scratch directory, with a chosen
// Data.txt, arguments, environment and standard streams, and collects what it left behind.
// The scratch directory goes when the last RunResult or StartedProgram holding it does.

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace loopfinder::testing {

struct RunOptions {
    // Runs in the folder of an earlier run, which it then shares, rather than in a new one.
    std::shared_ptr<const ScratchDirectory> directory = nullptr;
    std::optional<std::string> data_file =
        std::nullopt;                     // content of Data.txt; none: no file at all
    bool data_file_is_directory = false;  // Data.txt exists but is a directory
    std::optional<std::string> existing_graph_png = std::nullopt;  // graph.png before the run
    bool graph_png_is_directory = false;  // graph.png exists and is a directory
    std::vector<std::string> arguments = {};
    std::map<std::string, std::string> environment = {};  // added to the inherited one
    // Where standard output goes: empty for a file that the runner reads back, else a path
    // such as /dev/full.
    std::string stdout_path = {};
    bool stdout_to_closed_pipe = false;  // a pipe whose reader has already gone
    // A non-blocking pipe whose reader starts late, so that writes meet a full pipe.
    bool stdout_to_slow_nonblocking_pipe = false;
    // A pipe whose reading end StartedProgram::stdout_pipe hands to the test.
    bool stdout_to_pipe_for_test = false;
    // A non-blocking pipe for standard error, full before the program starts; the runner
    // drains it a little later and keeps what came after the filling.
    bool stderr_to_full_nonblocking_pipe = false;
    // Limits set in the child before it starts the program (setrlimit).
    std::optional<rlim_t> address_space_limit = std::nullopt;  // RLIMIT_AS, bytes
    std::optional<rlim_t> file_size_limit = std::nullopt;      // RLIMIT_FSIZE, bytes
};

struct RunResult {
    std::string stdout_text;
    std::string stderr_text;
    int exit_status = -1;   // -1 when the program was killed by a signal
    int killed_by = 0;      // the signal that ended the program, or 0
    std::string directory;  // the scratch working directory, there while this result is
    std::shared_ptr<const ScratchDirectory> scratch = nullptr;
};

// A run under way, for tests that act on it while it runs.
struct StartedProgram {
    pid_t pid = -1;
    std::string directory;
    std::string stdout_file;  // where standard output goes when it goes to a file
    std::string stderr_file;
    int stdout_pipe = -1;   // with stdout_to_pipe_for_test: the reading end, the test's to close
    int silent_input = -1;  // the writing end of standard input, closed once the program ends
    int stderr_pipe = -1;   // with stderr_to_full_nonblocking_pipe: the reading end
    std::size_t stderr_filling = 0;  // how many bytes filled that pipe
    RunOptions options;
    std::shared_ptr<const ScratchDirectory> scratch = nullptr;
};

// The command line that starts the built program without arguments: its path, behind the
// emulator when the build is for another machine.
std::vector<std::string> programCommand();

StartedProgram startProgram(const RunOptions& options);

// Waits for the program to end and collects what it left behind. Reads the stdout file
// unless `read_stdout_file` is false, for outputs too big to hold.
RunResult finishProgram(StartedProgram& program, bool read_stdout_file = true);

RunResult runProgram(const RunOptions& options);

// Whether the program has not ended yet; it is left for finishProgram to reap.
bool stillRunning(const StartedProgram& program);

// The size of the file at `path`, or -1 when there is none.
off_t sizeOf(const std::string& path);

// A data file whose node i leads to i + 1 and the last node to the first, with the chain 1 to
// `size`: every candidate is tested to its closing step, so the trace is long (47 MB for 400).
std::string ringData(int size);

// Every node leads to every other and the chain visits them in order: every candidate is a
// loop, (size - 1)(size - 2) / 2 of them.
std::string completeGraphData(int size);

// Splits a text at its line feeds; the piece after a final line feed is dropped.
std::vector<std::string> linesOf(const std::string& text);

// The text without its last line, as the runs that differ only in their timing line compare.
std::string withoutLastLine(const std::string& text);

std::string readFile(const std::string& path);

}  // namespace loopfinder::testing
