#pragma once

// Numbering named nodes for the program, and the two files that carry a named graph to it:
// Data.txt (node lines and a chain line of numbers) and the names file (number, tab, name).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "names/edge_list.h"

namespace loopfinder::names {

struct NamedGraph {
    std::vector<std::string> names;                      // node id - 1 → its name
    std::vector<std::vector<std::uint64_t>> successors;  // node id - 1 → ids, first edge first
    std::size_t edges = 0;                               // distinct edges
    std::size_t duplicate_edges = 0;                     // written once
    std::size_t first_duplicate_line = 0;
    std::size_t self_loops = 0;
    std::size_t first_self_loop_line = 0;
};

// Numbers the names from 1 in order of first appearance; an edge given twice is kept once.
NamedGraph numberGraph(const std::vector<NamedEdge>& edges);

// The ids of `chain`'s names; an error for each name that is no node of `graph`.
struct ChainIds {
    std::vector<std::uint64_t> ids;
    std::vector<SourceError> errors;
};
ChainIds chainIds(const NamedGraph& graph, const std::vector<NamedPlace>& chain);

// A node line for each node that leads somewhere (a node line needs a neighbour), in id
// order, then the chain line when the chain has two ids or more.
std::string dataFileText(const NamedGraph& graph, const std::vector<std::uint64_t>& chain);

// One line per node: its id, a tab and its name.
std::string namesFileText(const NamedGraph& graph);

struct NamesFile {
    std::map<std::uint64_t, std::string> names;
    std::vector<SourceError> errors;
};
NamesFile readNamesFile(std::string_view text);

}  // namespace loopfinder::names
