#pragma once

// The plain, step-by-step test of one loop against the graph. It is the definition of a
// verdict: the search derives the same verdicts far faster, and is tested against this.

#include <optional>
#include <span>
#include <string_view>

#include "common/graph_types.h"

namespace loopfinder {

enum class LoopVerdict {
    Viable,
    NotClosed,    // last id differs from the first; has no message
    NoSuchNode,   // an id of the loop names no node
    PointReused,  // a node is entered a second time
    NotACycle,    // the next id is not among the current node's neighbours
};
inline constexpr std::size_t kLoopVerdictCount = 5;

// The trace text of a verdict, with its two line feeds; empty for NotClosed.
std::string_view verdictText(LoopVerdict verdict);

// The first record with `id`; later records with the same id are never reached.
std::optional<NodeView> find_node_by_id(const NodeList& node_list, NodeId id);

bool isNotInList(NodeId tryingToFind, std::span<const NodeId> listOfNeighb);

// Walks the loop from its first id: each step needs a node for the id, an id not used
// before, and the next id among the node's neighbours. The first failing test decides.
LoopVerdict checkIfLoopIsCorrect(const NodeList& nodeList, std::span<const NodeId> pathList);

}  // namespace loopfinder
