#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace loopfinder {

using NodeId = std::uint64_t;

// One vertex and the ids it leads to, exactly as the data file lists them (repeats,
// self-entries and unknown ids included).
struct Node {
    NodeId id = 0;
    std::vector<NodeId> neighbors;

    friend bool operator==(const Node&, const Node&) = default;
};

// Node records in file order; an id may occur more than once.
using NodeList = std::vector<Node>;

// The main chain: the ids of the data file's last chain line.
using Chain = std::vector<NodeId>;

// A viable loop as a view of the main chain: the stretch of consecutive chain ids, closed by
// its own first id again. The closing id is implied rather than stored, so a loop costs two
// words however long it is; the chain must outlive the loop list.
struct Loop {
    std::span<const NodeId> stretch;

    // Number of ids of the closed loop, the closing id included.
    std::size_t size() const { return stretch.size() + 1; }
    NodeId operator[](std::size_t k) const {
        return k < stretch.size() ? stretch[k] : stretch.front();
    }
};

using LoopList = std::vector<Loop>;

}  // namespace loopfinder
