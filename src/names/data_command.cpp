// loopfinder-names data: a graph of named nodes into Data.txt and names.txt.

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/fd_write.h"
#include "common/file_replacement.h"
#include "names/command_line.h"
#include "names/commands.h"
#include "names/edge_list.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

// Beyond this length, a chain's trace runs to twenty megabytes and more: worth a note.
constexpr std::size_t kLongChain = 300;

// Written under a temporary name and renamed into place once whole, as loopfinder writes
// graph.png: a full disk leaves the previous file as it was.
bool writeOutput(const std::string& path, const std::string& text) {
    int error = 0;
    FileReplacement file = openFileReplacement(path, error);
    if (file.fd >= 0) {
        error = writeAll(file.fd, text.data(), text.size());
        if (error != 0) {
            abandonFileReplacement(file);
        } else {
            error = commitFileReplacement(file);
        }
    }
    if (error == 0) {
        return true;
    }
    std::cerr << "loopfinder-names: " << path << ": "
              << (error > 0 ? std::strerror(error) : "the write made no progress") << "\n";
    return false;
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
    std::optional<Input> input = readInput(path);
    if (!input) {
        return std::nullopt;
    }
    Checked<decltype(parse(std::string_view{}))> checked;
    checked.parsed = parse(input->text);
    if (!reportErrors(input->display_name, checked.parsed.errors)) {
        return std::nullopt;
    }
    checked.display_name = std::move(input->display_name);
    return checked;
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

constexpr CommandOption kDataOptions[] = {{"chain", true}, {"folder", true}};

}  // namespace

int runDataCommand(int argc, char** argv) {
    const ParsedArguments arguments = parseArguments(argc, argv, kDataOptions);
    if (arguments.status) {
        return *arguments.status;
    }
    std::optional<std::string> chain_path;
    std::string folder = ".";
    for (const FoundOption& option : arguments.options) {
        if (option.name == "chain") {
            chain_path = option.value;
        } else {
            folder = option.value;
        }
    }
    if (arguments.operands.size() != 1) {
        return usageError("data takes one edge list");
    }
    return writeData(arguments.operands[0], chain_path, folder);
}

}  // namespace loopfinder::names
