#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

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

// One vertex as a node list holds it: its id and a view of its neighbour ids, valid while the
// list is neither changed nor released.
struct NodeView {
    NodeId id = 0;
    std::span<const NodeId> neighbors;
};

// Node records in file order; an id may occur more than once. A million records would cost a
// million small allocations as separate lists, so the records share three flat arrays: the ids,
// all neighbour ids one record after the other, and where each record's neighbours end.
struct NodeList {
    std::vector<NodeId> ids;
    std::vector<NodeId> neighbor_ids;
    std::vector<std::size_t> neighbor_ends;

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
        return {ids[index],
                std::span<const NodeId>(neighbor_ids).subspan(begin, neighbor_ends[index] - begin)};
    }

    void push_back(const Node& node) {
        ids.push_back(node.id);
        neighbor_ids.insert(neighbor_ids.end(), node.neighbors.begin(), node.neighbors.end());
        neighbor_ends.push_back(neighbor_ids.size());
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
