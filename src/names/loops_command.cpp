// loopfinder-names loops: a run's list of loops with names.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "names/command_line.h"
#include "names/commands.h"
#include "names/loop_names.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

int printNamedLoops(const std::string& names_path, const std::string& run_path) {
    const std::optional<Input> names_input = readInput(names_path);
    if (!names_input) {
        return kInputError;
    }
    const NamesFile names = readNamesFile(names_input->text);
    if (!reportErrors(names_input->display_name, names.errors)) {
        return kInputError;
    }
    std::ifstream run_file;
    if (run_path != "-") {
        run_file.open(run_path, std::ios::binary);
        if (!run_file) {
            std::cerr << "loopfinder-names: " << run_path << ": " << std::strerror(errno) << "\n";
            return kInputError;
        }
    }
    std::istream& run = run_path == "-" ? std::cin : run_file;
    const std::string run_name = run_path == "-" ? "<stdin>" : run_path;
    // The run's output may be a trace of gigabytes: it is read a line at a time.
    bool list_seen = false;
    bool failed = false;
    std::string line;
    for (std::size_t number = 1; std::getline(run, line); ++number) {
        list_seen = list_seen || line == kLoopListHeading;
        if (const auto loop = namedLoop(line, number, names.names)) {
            if (loop->error) {
                std::cerr << errorText(run_name, *loop->error) << "\n";
                failed = true;
            } else {
                std::cout << loop->text << "\n";
            }
        }
    }
    if (run.bad()) {
        std::cerr << "loopfinder-names: " << run_name << ": " << std::strerror(errno) << "\n";
        return kInputError;
    }
    if (!list_seen) {
        std::cerr << "loopfinder-names: " << run_name << ": no \"" << kLoopListHeading
                  << "\" line: give it loopfinder's standard output\n";
        return kInputError;
    }
    return failed ? kInputError : 0;
}

constexpr CommandOption kLoopsOptions[] = {{"names", true}};

}  // namespace

int runLoopsCommand(int argc, char** argv) {
    const ParsedArguments arguments = parseArguments(argc, argv, kLoopsOptions);
    if (arguments.status) {
        return *arguments.status;
    }
    std::string names_path = "names.txt";
    for (const FoundOption& option : arguments.options) {
        names_path = option.value;
    }
    if (arguments.operands.size() > 1) {
        return usageError("loops takes at most one run output");
    }
    return printNamedLoops(names_path, arguments.operands.empty() ? "-" : arguments.operands[0]);
}

}  // namespace loopfinder::names
