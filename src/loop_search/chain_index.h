#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/graph_types.h"
#include "loop_search/edge_set.h"

namespace loopfinder {

// What the loop test needs to know about each position of the main chain, worked out once,
// so that every candidate's verdict follows from a few lookups instead of a walk.
// The node of an id is always its first record in the node list.
struct ChainIndex {
    // Dense index of the chain id at each position; equal ids share an index.
    std::vector<std::uint32_t> compact;
    // Whether some node has the id at each position.
    std::vector<std::uint8_t> has_node;
    // The nearest earlier position with the same id, or -1.
    std::vector<std::ptrdiff_t> previous;
    // Whether the node at each position lists the id at the next position (last: false).
    std::vector<std::uint8_t> leads_to_next;
    // Every edge between chain ids that some node's neighbour list holds, by dense index.
    EdgeSet edges;
};

ChainIndex indexChain(const NodeList& nodeList, const Chain& mainGrandine);

}  // namespace loopfinder
