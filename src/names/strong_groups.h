#pragma once

// The strongly connected groups of a named graph: sets of nodes that each reach every other, so
// that every cycle of the graph lies inside one of them. They answer "which of my nodes are
// entangled", and bound where a search for cycles needs to look.

#include <cstdint>
#include <vector>

#include "names/named_graph.h"

namespace loopfinder::names {

struct StrongGroup {
    std::vector<std::uint64_t> ids;  // node ids, ascending
    // Whether the group holds a cycle of three nodes or more, the only kind loopfinder lists. A
    // group without one is a tree of two-node cycles (a <-> b <-> c).
    bool holds_long_cycle = false;
};

// The groups of two nodes or more, largest first, groups of one size by their first id. Linear
// in nodes and edges but for a sort of the few groups whose edge count lets them be a tree of
// two-node cycles. Self loops make no group. Throws std::length_error for a graph of 2^32 nodes
// or more.
std::vector<StrongGroup> strongGroups(const NamedGraph& graph);

}  // namespace loopfinder::names
