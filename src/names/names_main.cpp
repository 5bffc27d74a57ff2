// loopfinder-names: carries a graph whose nodes have names to loopfinder, which reads numbers,
// and its loops back to names. See doc/loopfinder-names.1.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fd_write.h"
#include "common/file_replacement.h"
#include "names/edge_list.h"
#include "names/loop_names.h"
#include "names/named_graph.h"

namespace {

using namespace loopfinder::names;

constexpr std::string_view kUsage =
    "Usage: loopfinder-names data EDGE_LIST [--chain CHAIN_FILE] [--folder FOLDER]\n"
    "       loopfinder-names loops [--names NAMES_FILE] [RUN_OUTPUT]\n"
    "data:  writes FOLDER/Data.txt (default: the current folder) for loopfinder, and\n"
    "       FOLDER/names.txt, from an edge list of named nodes (- for standard input);\n"
    "       the chain is CHAIN_FILE's names, else every name in order of first appearance\n"
    "loops: prints the loops of loopfinder's standard output (RUN_OUTPUT, default standard\n"
    "       input) with names, one loop a line, from NAMES_FILE (default names.txt)\n";

constexpr int kInputError = 1;
constexpr int kUsageError = 2;
// Beyond this length, a chain's trace runs to twenty megabytes and more: worth a note.
constexpr std::size_t kLongChain = 300;

struct Input {
    std::string display_name;  // how messages name it
    std::string text;
};

// The whole file, or standard input for "-"; a message on standard error when it fails.
std::optional<Input> readInput(const std::string& path) {
    if (path == "-") {
        return Input{"<stdin>", std::string(std::istreambuf_iterator<char>(std::cin), {})};
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::cerr << "loopfinder-names: " << path << ": " << std::strerror(EISDIR) << "\n";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (file) {
        std::string text(std::istreambuf_iterator<char>(file), {});
        if (!file.bad()) {
            return Input{path, std::move(text)};
        }
    }
    std::cerr << "loopfinder-names: " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
}

// Written under a temporary name and renamed into place once whole, as loopfinder writes
// graph.png: a full disk leaves the previous file as it was.
bool writeOutput(const std::string& path, const std::string& text) {
    int error = 0;
    loopfinder::FileReplacement file = loopfinder::openFileReplacement(path, error);
    if (file.fd >= 0) {
        error = loopfinder::writeAll(file.fd, text.data(), text.size());
        if (error != 0) {
            loopfinder::abandonFileReplacement(file);
        } else {
            error = loopfinder::commitFileReplacement(file);
        }
    }
    if (error == 0) {
        return true;
    }
    std::cerr << "loopfinder-names: " << path << ": "
              << (error > 0 ? std::strerror(error) : "the write made no progress") << "\n";
    return false;
}

bool reportErrors(std::string_view file_name, const std::vector<SourceError>& errors) {
    for (const SourceError& error : errors) {
        std::cerr << errorText(file_name, error) << "\n";
    }
    return errors.empty();
}

template <typename Parsed>
struct Checked {
    std::string display_name;
    Parsed parsed;
};

// The file at `path` as `parse` reads it, or nothing once the reason is on standard error.
template <typename Parse>
auto readChecked(const std::string& path, Parse parse)
    -> std::optional<Checked<decltype(parse(std::string_view{}))>> {
    const std::optional<Input> input = readInput(path);
    if (!input) {
        return std::nullopt;
    }
    auto parsed = parse(input->text);
    if (!reportErrors(input->display_name, parsed.errors)) {
        return std::nullopt;
    }
    return Checked<decltype(parsed)>{input->display_name, std::move(parsed)};
}

int usageError(std::string_view message) {
    std::cerr << "loopfinder-names: " << message << "\n" << kUsage;
    return kUsageError;
}

int writeData(const std::string& edge_path, const std::optional<std::string>& chain_path,
              const std::string& folder) {
    const auto edges_file = readChecked(edge_path, readEdgeList);
    if (!edges_file) {
        return kInputError;
    }
    const EdgeList& edges = edges_file->parsed;
    if (edges.edges.empty()) {
        std::cerr << "loopfinder-names: " << edges_file->display_name << ": no edges\n";
        return kInputError;
    }
    const NamedGraph graph = numberGraph(edges.edges);
    std::vector<std::uint64_t> chain;
    if (chain_path) {
        const auto chain_file = readChecked(*chain_path, readChainNames);
        if (!chain_file) {
            return kInputError;
        }
        const ChainIds ids = chainIds(graph, chain_file->parsed.names);
        if (!reportErrors(chain_file->display_name, ids.errors)) {
            return kInputError;
        }
        chain = ids.ids;
    } else {
        for (std::uint64_t id = 1; id <= graph.names.size(); ++id) {
            chain.push_back(id);
        }
    }
    const std::string prefix = folder == "." ? "" : folder + "/";
    const std::string data_path = prefix + "Data.txt";
    const std::string names_path = prefix + "names.txt";
    if (!writeOutput(data_path, dataFileText(graph, chain)) ||
        !writeOutput(names_path, namesFileText(graph))) {
        return kInputError;
    }
    if (graph.duplicate_edges > 0) {
        std::cerr << edges_file->display_name << ":" << graph.first_duplicate_line
                  << ": note: " << graph.duplicate_edges
                  << " repeated edge(s) written once; the first repeat is here\n";
    }
    if (graph.self_loops > 0) {
        std::cerr << edges_file->display_name << ":" << graph.first_self_loop_line
                  << ": note: " << graph.self_loops
                  << " self loop(s) kept, which no loop of three or more nodes can hold; the "
                     "first is here\n";
    }
    if (chain.size() > kLongChain) {
        const double ids = static_cast<double>(chain.size());
        std::cerr << "loopfinder-names: note: with a chain of " << chain.size()
                  << " ids, loopfinder tests " << (chain.size() - 1) * (chain.size() - 2) / 2
                  << " candidates and prints about "
                  << static_cast<std::uint64_t>(ids * ids * ids / 6e6)
                  << " million ids of trace; --chain, or examples/cycle_chain.py, gives a "
                     "shorter chain\n";
    }
    std::cout << data_path << ": " << graph.names.size() << " nodes, " << graph.edges
              << " edges, a chain of " << chain.size() << "; " << names_path << ": "
              << graph.names.size() << " names\n";
    return 0;
}

int printNamedLoops(const std::string& names_path, const std::string& run_path) {
    const auto names_file = readChecked(names_path, readNamesFile);
    if (!names_file) {
        return kInputError;
    }
    const NamesFile& names = names_file->parsed;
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        return usageError("which command: data or loops?");
    }
    if (arguments[0] == "--help" || arguments[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    std::vector<std::string> operands;
    std::optional<std::string> chain_path;
    std::string folder = ".";
    std::string names_path = "names.txt";
    for (std::size_t k = 1; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        const bool takes_value =
            argument == "--chain" || argument == "--folder" || argument == "--names";
        if (takes_value && k + 1 == arguments.size()) {
            return usageError(argument + " needs a value");
        }
        if (argument == "--chain" && arguments[0] == "data") {
            chain_path = arguments[++k];
        } else if (argument == "--folder" && arguments[0] == "data") {
            folder = arguments[++k];
        } else if (argument == "--names" && arguments[0] == "loops") {
            names_path = arguments[++k];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return usageError("unknown option " + argument + " for " + arguments[0]);
        } else {
            operands.push_back(argument);
        }
    }
    int status = 0;
    if (arguments[0] == "data") {
        if (operands.size() != 1) {
            return usageError("data takes one edge list");
        }
        status = writeData(operands[0], chain_path, folder);
    } else if (arguments[0] == "loops") {
        if (operands.size() > 1) {
            return usageError("loops takes at most one run output");
        }
        status = printNamedLoops(names_path, operands.empty() ? "-" : operands[0]);
    } else {
        return usageError("unknown command " + arguments[0]);
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "loopfinder-names: standard output: " << std::strerror(errno) << "\n";
        return kInputError;
    }
    return status;
}
