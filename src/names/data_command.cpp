// loopfinder-names data: a graph of named nodes into Data.txt and names.txt.

#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graph_input/posix_file.h"
#include "names/command_line.h"
#include "names/commands.h"
#include "names/cycle_chain.h"
#include "names/edge_list.h"
#include "names/file_pair_marks.h"
#include "names/file_pair_writing.h"
#include "names/graph_reading.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

// Beyond this length, a chain's trace runs to twenty megabytes and more: worth a note.
constexpr std::size_t kLongChain = 300;

// The word of --chain that asks for every node in order of first appearance; a chain file of
// that name is ./nodes.
constexpr std::string_view kEveryNode = "nodes";

struct DataRequest {
    GraphSource source;
    std::optional<std::string> chain;  // --chain's value
    std::string folder = ".";
    bool force = false;
};

// Whether the Data.txt at `path` may be replaced: there is none, it is empty, it begins with
// the title that loopfinder-names writes, or it is no plain file (a link to a device, written
// in place, holds nothing to lose). Otherwise it was written by hand or by another tool, and
// says so on standard error.
bool mayReplaceData(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return true;
    }
    std::size_t size = 0;
    int error = 0;
    const std::optional<FileDescriptor> file = openForReading(path, size, error);
    char start[kDataTitle.size() + 1];
    std::size_t got = 0;
    while (file && got < sizeof start) {
        const ssize_t read = readRetrying(file->get(), start + got, sizeof start - got);
        if (read <= 0) {
            error = read < 0 ? errno : 0;
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    if (error != 0) {
        reportOsError(path, error);
        return false;
    }
    if (hasDataTitle(std::string_view(start, got))) {
        return true;
    }
    std::cerr << "loopfinder-names: " << path
              << " was not written by loopfinder-names (its first line is not the title \""
              << kDataTitle << "\"); --force replaces it\n";
    return false;
}

// Whether `input` is one of the files to write, which it would replace with its own
// conversion; says so on standard error.
bool isAnOutput(const Input& input, std::string_view what,
                const std::vector<std::string>& output_paths) {
    if (!input.identity) {
        return false;
    }
    for (const std::string& path : output_paths) {
        if (fileIdentity(path) == input.identity) {
            std::cerr << "loopfinder-names: " << path << " is the " << what
                      << " being read; --force replaces it\n";
            return true;
        }
    }
    return false;
}

void printEdgeNotes(const NamedGraph& graph, std::string_view display_name) {
    const EdgeTally tally = edgeTally(graph);
    if (tally.repeated_edges > 0) {
        std::cerr << display_name << ":" << tally.first_repeat_line
                  << ": note: " << tally.repeated_edges
                  << " repeated edge(s) written once; the first repeat is here\n";
    }
    if (tally.self_loops > 0) {
        std::cerr << display_name << ":" << tally.first_self_loop_line
                  << ": note: " << tally.self_loops
                  << " self loop(s) kept, which no loop of three or more nodes can hold; the "
                     "first is here\n";
    }
}

// What the chain through the graph's cycles holds, or why it is empty.
std::string cycleChainNote(const CycleChain& chain) {
    std::ostringstream note;
    // A refused allocation would only set badbit and cut the note short.
    note.exceptions(std::ios::badbit);
    note << "loopfinder-names: ";
    switch (chain.cycles) {
        case GraphCycles::none:
            note << "note: the graph has no cycle, so loopfinder finds no loop; the chain is "
                    "empty\n";
            return note.str();
        case GraphCycles::only_two_node:
            note << "note: every cycle of the graph has two nodes (a -> b -> a), which loopfinder "
                    "never lists; the chain is empty\n";
            return note.str();
        case GraphCycles::three_or_more:
            break;
    }
    if (chain.ids.empty()) {
        if (chain.count_complete) {
            note << "note: every cycle of the graph is too long for a chain of "
                 << CycleChainLimits{}.max_ids << " ids; --chain gives a chain\n";
        } else {
            note << "note: the search for cycles ran out of time before it found one short "
                    "enough for a chain of "
                 << CycleChainLimits{}.max_ids << " ids; --chain gives a chain\n";
        }
        return note.str();
    }
    note << "the chain of " << chain.ids.size() << " ids goes through " << chain.cycles_covered
         << " of " << (chain.count_complete ? "the graph's " : "at least ") << chain.cycles_counted
         << (chain.cycles_counted == 1 ? " cycle" : " cycles")
         << " of three nodes or more, the shortest first\n";
    return note.str();
}

// A chain of the user's grows the trace as the cube of its length: worth a note.
std::string longChainNote(std::size_t chain_size) {
    if (chain_size <= kLongChain) {
        return {};
    }
    const double ids = static_cast<double>(chain_size);
    std::ostringstream note;
    // A refused allocation would only set badbit and cut the note short.
    note.exceptions(std::ios::badbit);
    note << "loopfinder-names: note: with a chain of " << chain_size << " ids, loopfinder tests "
         << (chain_size - 1) * (chain_size - 2) / 2 << " candidates and prints about "
         << static_cast<std::uint64_t>(ids * ids * ids / 6e6)
         << " million ids of trace; without --chain, the chain goes through the graph's "
            "cycles\n";
    return note.str();
}

struct ChosenChain {
    std::vector<std::uint64_t> ids;
    std::string note;  // for standard error once the files are written
};

// The chain of --chain's file, every node in order of first appearance for --chain nodes, or
// else the chain through the graph's cycles; none once the reason is on standard error.
std::optional<ChosenChain> chainOf(const NamedGraph& graph, const DataRequest& request,
                                   const std::vector<std::string>& output_paths) {
    std::optional<ChosenChain> chosen(std::in_place);
    if (!request.chain) {
        CycleChain chain = cycleChain(graph);
        chosen->note = cycleChainNote(chain);
        chosen->ids = std::move(chain.ids);
        return chosen;
    }
    if (*request.chain == kEveryNode) {
        chosen->ids.reserve(nodeCount(graph));
        for (std::uint64_t id = 1; id <= nodeCount(graph); ++id) {
            chosen->ids.push_back(id);
        }
    } else {
        const std::optional<Input> input = readInput(*request.chain);
        if (!input || (!request.force && isAnOutput(*input, "chain file", output_paths))) {
            return std::nullopt;
        }
        const ChainNames names = readChainNames(input->text);
        if (!reportErrors(input->display_name, names.errors)) {
            return std::nullopt;
        }
        ChainIds ids = chainIds(graph, names.names);
        if (!reportErrors(input->display_name, ids.errors)) {
            return std::nullopt;
        }
        chosen->ids = std::move(ids.ids);
    }
    chosen->note = longChainNote(chosen->ids.size());
    return chosen;
}

int writeData(const DataRequest& request) {
    const std::string prefix = request.folder == "." ? "" : request.folder + "/";
    const std::string data_path = prefix + "Data.txt";
    const std::string names_path = prefix + "names.txt";
    const std::vector<std::string> output_paths = {data_path, names_path};
    // Nothing is parsed before it is known that the files may be written.
    const std::optional<ReadGraph> read = readGraph(request.source, [&](const Input& input) {
        return request.force ||
               (!isAnOutput(input, "graph file", output_paths) && mayReplaceData(data_path));
    });
    if (!read) {
        return kInputError;
    }
    const std::optional<ChosenChain> chain = chainOf(read->graph, request, output_paths);
    if (!chain || !writeFilePair(read->graph, chain->ids, data_path, names_path)) {
        return kInputError;
    }
    printEdgeNotes(read->graph, read->display_name);
    std::cerr << chain->note;
    std::cout << data_path << ": " << nodeCount(read->graph) << " nodes, "
              << edgeTally(read->graph).edges << " edges, a chain of " << chain->ids.size() << "; "
              << names_path << ": " << nodeCount(read->graph) << " names\n";
    return 0;
}

constexpr CommandOption kDataOptions[] = {{"chain", true}, {"folder", true}, {"force", false}};

}  // namespace

int runDataCommand(int argc, char** argv) {
    std::vector<CommandOption> options(std::begin(kDataOptions), std::end(kDataOptions));
    options.insert(options.end(), kGraphOptions.begin(), kGraphOptions.end());
    const ParsedArguments arguments = parseArguments(argc, argv, options);
    if (arguments.status) {
        return *arguments.status;
    }
    DataRequest request;
    std::optional<int> status;
    for (const FoundOption& option : arguments.options) {
        if (takeGraphOption(option, request.source, status)) {
            if (status) {
                return *status;
            }
            continue;
        }
        if (option.name == "chain") {
            request.chain = option.value;
        } else if (option.name == "folder") {
            request.folder = option.value;
        } else {
            request.force = true;
        }
    }
    if (arguments.operands.size() != 1) {
        return usageError("data takes one graph file");
    }
    request.source.path = arguments.operands[0];
    status = settleGraphFormat(request.source);
    return status ? *status : writeData(request);
}

}  // namespace loopfinder::names
