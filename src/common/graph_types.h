#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

#include "common/widenable_array.h"

namespace loopfinder {

using NodeId = std::uint64_t;

// One vertex and the ids it leads to, exactly as the data file lists them (repeats,
// self-entries and unknown ids included), in a list of its own. For building node lists by
// hand and for reading a single node line.
struct Node {
    NodeId id = 0;
    std::vector<NodeId> neighbors;

    friend bool operator==(const Node&, const Node&) = default;
};

// The neighbour ids of one node list record, read-only, each read as a NodeId whatever width
// the list stores it in.
using NeighborIds = WidenableRange<std::uint32_t>;

// One vertex as a node list holds it: its id and a view of its neighbour ids, valid while the
// list is neither changed nor released.
struct NodeView {
    NodeId id = 0;
    NeighborIds neighbors;
};

// Node records in file order; an id may occur more than once. A million records would cost a
// million small allocations as separate lists, so the records share three flat arrays: the ids,
// all neighbour ids one record after the other, and where each record's neighbours end. Each
// array holds 32-bit values while every value so far fits in 32 bits, and is widened to 64 bits
// once one does not: that halves the list for the files met in practice.
struct NodeList {
    WidenableArray<std::uint32_t> ids;
    WidenableArray<std::uint32_t> neighbor_ids;
    WidenableArray<std::uint32_t> neighbor_ends;

    NodeList() = default;
    NodeList(std::initializer_list<Node> nodes) {
        for (const Node& node : nodes) {
            push_back(node);
        }
    }
    explicit NodeList(const std::vector<Node>& nodes) {
        for (const Node& node : nodes) {
            push_back(node);
        }
    }

    std::size_t size() const { return ids.size(); }
    bool empty() const { return ids.empty(); }

    NodeView operator[](std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : neighbor_ends[index - 1];
        return {ids[index], neighbor_ids.range(begin, neighbor_ends[index])};
    }

    // Appends a record of `id` and the `count` neighbour ids at `neighbours`.
    void append(NodeId id, const NodeId* neighbours, std::size_t count) {
        ids.push_back(id);
        neighbor_ids.append(neighbours, count);
        neighbor_ends.push_back(neighbor_ids.size());
    }

    void push_back(const Node& node) {
        append(node.id, node.neighbors.data(), node.neighbors.size());
    }

    struct iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = NodeView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = NodeView;

        const NodeList* list = nullptr;
        std::size_t index = 0;

        NodeView operator*() const { return (*list)[index]; }
        iterator& operator++() {
            ++index;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++index;
            return before;
        }
        friend bool operator==(const iterator&, const iterator&) = default;
    };
    using const_iterator = iterator;
    using value_type = NodeView;

    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, ids.size()}; }

    friend bool operator==(const NodeList&, const NodeList&) = default;
};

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
