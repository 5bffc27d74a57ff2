#pragma once

// Runs the built program as a user would: in a fresh scratch directory, with a chosen
// Data.txt, arguments, environment and standard streams, and collects what it left behind.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace loopfinder::testing {

struct RunOptions {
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
};

struct RunResult {
    std::string stdout_text;
    std::string stderr_text;
    int exit_status = -1;   // -1 when the program was killed by a signal
    std::string directory;  // the scratch working directory, kept for inspection
};

RunResult runProgram(const RunOptions& options);

// Splits a text at its line feeds; the piece after a final line feed is dropped.
std::vector<std::string> linesOf(const std::string& text);

std::string readFile(const std::string& path);

}  // namespace loopfinder::testing
