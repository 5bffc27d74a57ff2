/*
 * Judges one loop against the graph by plain linear scans: each step looks its node up from the
 * start of the list, then compares it with the ids already walked and with its neighbours.
 */
#include "support/loop_check.h"

#include <algorithm>
#include <vector>

namespace loopfinder {

std::optional<NodeView> find_node_by_id(const NodeList& node_list, NodeId id) {
    for (const NodeView node : node_list) {
        if (node.id == id) {
            return node;
        }
    }
    return std::nullopt;
}

bool isNotInList(NodeId tryingToFind, std::span<const NodeId> listOfNeighb) {
    for (NodeId value : listOfNeighb) {
        if (value == tryingToFind) {
            return false;
        }
    }
    return true;
}

bool isNotInList(NodeId tryingToFind, NeighborIds listOfNeighb) {
    return std::find(listOfNeighb.begin(), listOfNeighb.end(), tryingToFind) == listOfNeighb.end();
}

LoopVerdict checkIfLoopIsCorrect(const NodeList& nodeList, std::span<const NodeId> pathList) {
    // back() and front() need at least one id. A path of exactly one id passes here and, having no
    // step to walk, comes out Viable.
    if (pathList.back() != pathList.front()) {
        return LoopVerdict::NotClosed;
    }
    std::vector<NodeId> alreadyUsedNodeList;
    // The last id serves only as a target: in 1 2 3 1 the closing 1 is looked for among the
    // neighbours of 3, never tested as a reuse.
    for (std::size_t k = 0; k + 1 < pathList.size(); ++k) {
        const NodeId nextNodeId = pathList[k + 1];
        const std::optional<NodeView> currentNode = find_node_by_id(nodeList, pathList[k]);
        if (!currentNode) {
            return LoopVerdict::NoSuchNode;
        }
        if (!isNotInList(currentNode->id, alreadyUsedNodeList)) {
            return LoopVerdict::PointReused;
        }
        if (isNotInList(nextNodeId, currentNode->neighbors)) {
            return LoopVerdict::NotACycle;
        }
        alreadyUsedNodeList.push_back(currentNode->id);
    }
    return LoopVerdict::Viable;
}

}  // namespace loopfinder
