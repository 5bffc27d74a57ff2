#pragma once

// Numbering named nodes for the program, and the two files that carry a named graph to it:
// Data.txt (node lines and a chain line of numbers) and the names file (number, tab, name).

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "names/edge_list.h"

namespace loopfinder::names {

// A graph of named nodes as its readers build it, with addNode and addEdge; the rest of the
// program reads it through nodeCount, nameOf and successorsOf.
struct NamedGraph {
    std::vector<std::string> names;                      // node id - 1 → its name
    std::vector<std::vector<std::uint64_t>> successors;  // node id - 1 → ids, first edge first
    std::size_t edges = 0;                               // distinct edges
    std::size_t duplicate_edges = 0;                     // written once
    std::size_t first_duplicate_line = 0;
    std::size_t self_loops = 0;
    std::size_t first_self_loop_line = 0;
    std::unordered_map<std::string, std::uint64_t> ids;          // name → node id
    std::set<std::pair<std::uint64_t, std::uint64_t>> edge_set;  // the edges so far, once
};

// The id of the node named `name`, numbered from 1 in order of first appearance; a new name is
// a new node, with no edges.
std::uint64_t addNode(NamedGraph& graph, std::string_view name);

// The edge from `from` to `to`, numbering new names as addNode does. An edge given again is
// counted and kept once; a self loop is kept and counted. `line` (from 1; 0 where the format
// has none) is where a note on the first repeat or self loop points.
void addEdge(NamedGraph& graph, std::string_view from, std::string_view to, std::size_t line);

std::size_t nodeCount(const NamedGraph& graph);

// The name of node `id` (from 1).
std::string_view nameOf(const NamedGraph& graph, std::uint64_t id);

// The ids that node `id` leads to, in the order their edges were first given.
std::span<const std::uint64_t> successorsOf(const NamedGraph& graph, std::uint64_t id);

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

}  // namespace loopfinder::names
