#pragma once

// The graph of a Data.txt as loopfinder reads it, read by loopfinder's own reader, to tell
// whether a loop a run listed is a cycle of it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/graph_types.h"
#include "common/id_index.h"

namespace loopfinder::names {

struct DataGraph {
    NodeList nodes;
    IdIndex numbers;  // a node line's id → its number, from 0 in order of first node line
    // Number → the node list record of the first node line with that id: the one the search
    // reads, as it never reaches a later line with the same id.
    std::vector<std::uint32_t> first_lines;
};

struct DataGraphRead {
    DataGraph graph;
    std::string error;  // "FILE:LINE:COLUMN: what", when the text is no data file; else empty
};

// The graph of `text`, the bytes of the data file that messages call `display_name`.
DataGraphRead readDataGraph(std::string_view text, std::string_view display_name);

// The numbers of `loop`'s nodes (its ids, the closing one included, which is not repeated in
// `numbers`), or why it is no cycle of `graph`: it does not end at its first node, it enters a
// node twice, or one of its steps is no edge. The search lists no other loop.
std::optional<std::string> loopNumbers(const DataGraph& graph, std::span<const std::uint64_t> loop,
                                       std::vector<std::uint32_t>& numbers);

// The id of the node numbered `number`.
inline NodeId idOfNumber(const DataGraph& graph, std::uint32_t number) {
    return graph.nodes.ids[graph.first_lines[number]];
}

}  // namespace loopfinder::names
