// loopfinder-names loops: a run's list of loops with names, checked against the graph the names
// belong to, each loop once on request, as text, CSV, JSON or Graphviz DOT.

#include <unistd.h>

#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/fd_write.h"
#include "common/file_replacement.h"
#include "common/loop_line_words.h"
#include "common/os_error.h"
#include "names/command_line.h"
#include "names/commands.h"
#include "names/data_graph.h"
#include "names/file_lines.h"
#include "names/file_pair_marks.h"
#include "names/loop_format.h"
#include "names/loop_line.h"
#include "names/loop_table.h"
#include "names/loop_writers.h"
#include "names/names_file.h"

namespace loopfinder::names {
namespace {

struct LoopsRequest {
    std::string names_path = "names.txt";
    std::string data_path;  // beside the names file unless given
    std::string run_path = "-";
    std::optional<std::string> output_path;
    LoopFormat format = LoopFormat::text;
    bool distinct = false;
    bool count = false;
};

// What the checks leave to write: the loops, and the name of each node number, which views
// the names file's.
struct CheckedLoops {
    NamesFile names;
    LoopTable table;
    std::vector<std::string_view> names_by_number;
};

// The names file and its data file, read and found to be a pair, as messages name them.
struct FilePair {
    std::string names_display;
    std::string data_display;
    DataGraph graph;
};

// The Data.txt beside the names file at `names_path`.
std::string dataPathBeside(const std::string& names_path) {
    const std::size_t slash = names_path.find_last_of('/');
    return slash == std::string::npos ? "Data.txt" : names_path.substr(0, slash + 1) + "Data.txt";
}

// A loop as the run lists it, cut short when long: messages stay one readable line.
std::string loopText(std::span<const std::uint64_t> ids) {
    constexpr std::size_t kShown = 12;
    std::string text = "(";
    for (std::size_t k = 0; k < ids.size() && k < kShown; ++k) {
        text += (k == 0 ? "" : std::string(kLoopIdSeparator)) + std::to_string(ids[k]);
    }
    return text + (ids.size() > kShown ? ", ...)" : ")");
}

// Reads the names file into `names` and the graph of its data file into `pair`, and checks that
// they are a pair; or false, once the reason is on standard error.
bool readPair(const LoopsRequest& request, NamesFile& names, FilePair& pair) {
    const std::optional<Input> names_input = readInput(request.names_path);
    if (!names_input) {
        return false;
    }
    pair.names_display = names_input->display_name;
    names = readNamesFile(names_input->text);
    if (!names.errors.empty()) {
        // The first error tells what is wrong; a file without its header gives no more.
        std::cerr << errorText(pair.names_display, names.errors.front()) << "\n";
        return false;
    }
    std::optional<Input> data_input = readInput(request.data_path);
    if (!data_input) {
        return false;
    }
    pair.data_display = data_input->display_name;
    const DataDigest data = digestOf(data_input->text);
    if (!(data == names.header.data)) {
        std::cerr << "loopfinder-names: " << pair.names_display
                  << " belongs to another Data.txt than " << pair.data_display
                  << ": its header names one of " << digestText(names.header.data) << ", and "
                  << pair.data_display << " has " << digestText(data)
                  << "; write both again with loopfinder-names data\n";
        return false;
    }
    DataGraphRead read = readDataGraph(data_input->text, pair.data_display);
    data_input.reset();
    if (!read.error.empty()) {
        std::cerr << read.error << "\n";
        return false;
    }
    pair.graph = std::move(read.graph);
    return true;
}

// Reads the run's standard output a line at a time (it may be a trace of gigabytes) and keeps
// its loops in `checked`, each found to be a cycle of the graph with a name for every node; or
// false, once the first that is not is on standard error.
bool readRunLoops(const LoopsRequest& request, CheckedLoops& checked) {
    FilePair pair;
    if (!readPair(request, checked.names, pair)) {
        return false;
    }
    const DataGraph& graph = pair.graph;
    std::vector<const std::string*> named(graph.numbers.count, nullptr);
    for (std::uint32_t number = 0; number < named.size(); ++number) {
        const auto found = checked.names.names.find(idOfNumber(graph, number));
        if (found != checked.names.names.end()) {
            named[number] = &found->second;
        }
    }
    const std::string run_name = request.run_path == "-" ? "<stdin>" : request.run_path;
    checked.table.distinct = request.distinct;
    bool list_seen = false;
    bool failed = false;
    std::vector<std::uint64_t> ids;
    std::vector<std::uint32_t> numbers;
    const int error =
        forEachFileLine(request.run_path, [&](std::string_view line, std::size_t number) {
            list_seen = list_seen || line == kLoopListHeading;
            const LoopLine loop = readLoopLine(line, number, ids);
            if (loop.error) {
                std::cerr << errorText(run_name, *loop.error) << "\n";
                failed = true;
                return false;
            }
            if (!loop.is_loop) {
                return true;
            }
            if (const std::optional<std::string> misfit = loopNumbers(graph, ids, numbers)) {
                std::cerr << run_name << ":" << number << ": loop " << loopText(ids)
                          << " is no cycle of the graph of " << pair.data_display << " and "
                          << pair.names_display << ": " << *misfit << "; is " << run_name
                          << " loopfinder's output on another Data.txt?\n";
                failed = true;
                return false;
            }
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                if (named[numbers[k]] == nullptr) {
                    std::cerr << run_name << ":" << number << ": node id " << ids[k] << " of loop "
                              << loopText(ids) << " has no name in " << pair.names_display
                              << ", which was edited since loopfinder-names data wrote it\n";
                    failed = true;
                    return false;
                }
            }
            addLoop(checked.table, numbers);
            return true;
        });
    if (error != 0) {
        std::cerr << "loopfinder-names: " << run_name << ": " << describeOsError(error) << "\n";
        return false;
    }
    if (failed) {
        return false;
    }
    if (!list_seen) {
        std::cerr << "loopfinder-names: " << run_name << ": no \"" << kLoopListHeading
                  << "\" line: give it loopfinder's standard output\n";
        return false;
    }
    checked.names_by_number.assign(named.size(), std::string_view{});
    for (std::size_t number = 0; number < named.size(); ++number) {
        if (named[number] != nullptr) {
            checked.names_by_number[number] = *named[number];
        }
    }
    return true;
}

// Writes the checked loops on standard output, or into the file asked for, replacing it only
// once it is whole.
int writeCheckedLoops(const LoopsRequest& request, const CheckedLoops& loops) {
    int fd = STDOUT_FILENO;
    FileReplacement file;
    int error = 0;
    if (request.output_path) {
        file = openFileReplacement(*request.output_path, error);
        fd = file.fd;
    }
    if (fd >= 0) {
        // A refused allocation on the way ends the run (main reports it) with the earlier file
        // as it was and no temporary file left.
        try {
            writeLoops(request.format, loops.table, loops.names_by_number, request.count,
                       [&](std::string_view text) {
                           if (error == 0) {
                               error = writeAll(fd, text.data(), text.size());
                           }
                       });
        } catch (...) {
            abandonFileReplacement(file);
            throw;
        }
        if (request.output_path) {
            if (error != 0) {
                abandonFileReplacement(file);
            } else {
                error = commitFileReplacement(file);
            }
        }
    }
    if (error == 0) {
        return 0;
    }
    std::cerr << "loopfinder-names: "
              << (request.output_path ? *request.output_path : std::string("standard output"))
              << ": "
              << (error == kWriteMadeNoProgress ? "the write made no progress"
                                                : describeOsError(error))
              << "\n";
    return kInputError;
}

constexpr CommandOption kLoopsOptions[] = {{"names", true},  {"data", true},   {"distinct", false},
                                           {"count", false}, {"format", true}, {"output", true}};

}  // namespace

int runLoopsCommand(int argc, char** argv) {
    const ParsedArguments arguments = parseArguments(argc, argv, kLoopsOptions);
    if (arguments.status) {
        return *arguments.status;
    }
    LoopsRequest request;
    std::optional<std::string> data_path;
    std::optional<LoopFormat> format;
    for (const FoundOption& option : arguments.options) {
        if (option.name == "names") {
            request.names_path = option.value;
        } else if (option.name == "data") {
            data_path = option.value;
        } else if (option.name == "distinct") {
            request.distinct = true;
        } else if (option.name == "count") {
            request.count = true;
        } else if (option.name == "output") {
            request.output_path = option.value;
        } else {
            format = loopFormatNamed(option.value);
            if (!format) {
                return usageError("--format " + option.value + ": text, csv, json or dot?");
            }
        }
    }
    if (arguments.operands.size() > 1) {
        return usageError("loops takes at most one run output");
    }
    if (request.count && !request.distinct) {
        return usageError("--count counts the listings of each cycle: it goes with --distinct");
    }
    if (!format && request.output_path) {
        const PathFormat by_name = loopFormatOfPath(*request.output_path);
        if (!by_name.known) {
            return usageError("--output " + *request.output_path +
                              ": which format? --format text, csv, json or dot");
        }
        format = by_name.format;
    }
    request.format = format.value_or(LoopFormat::text);
    request.data_path = data_path.value_or(dataPathBeside(request.names_path));
    if (!arguments.operands.empty()) {
        request.run_path = arguments.operands[0];
    }
    CheckedLoops loops;
    if (!readRunLoops(request, loops)) {
        return kInputError;
    }
    return writeCheckedLoops(request, loops);
}

}  // namespace loopfinder::names
