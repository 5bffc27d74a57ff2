#pragma once

// The plain, step-by-step test of one loop against the graph. It is the definition of a
// verdict: the search derives the same verdicts far faster, and is tested against this.

#include <optional>
#include <span>

#include "common/graph_types.h"
#include "loop_search/loop_verdict.h"

namespace loopfinder {

// The first record with `id`; later records with the same id are never reached.
std::optional<NodeView> find_node_by_id(const NodeList& node_list, NodeId id);

bool isNotInList(NodeId tryingToFind, std::span<const NodeId> listOfNeighb);
bool isNotInList(NodeId tryingToFind, NeighborIds listOfNeighb);

// Walks the loop from its first id: each step needs a node for the id, an id not used
// before, and the next id among the node's neighbours. The first failing test decides.
LoopVerdict checkIfLoopIsCorrect(const NodeList& nodeList, std::span<const NodeId> pathList);

}  // namespace loopfinder
