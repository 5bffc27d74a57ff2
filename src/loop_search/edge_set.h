#pragma once

#include <cstdint>
#include <vector>

namespace loopfinder {

// A set of directed edges between small dense indices, answering membership in O(1).
// Open addressing with linear probing over one flat array: no allocation per edge.
struct EdgeSet {
    std::vector<std::uint64_t> slots;  // size a power of two; kEmptySlot marks a free slot
    std::uint64_t mask = 0;
};

inline constexpr std::uint64_t kEmptySlot = ~std::uint64_t{0};

// Room for `expected_edges` insertions at a load of at most one half.
EdgeSet makeEdgeSet(std::size_t expected_edges);
void insertEdge(EdgeSet& set, std::uint32_t from, std::uint32_t to);
bool containsEdge(const EdgeSet& set, std::uint32_t from, std::uint32_t to);

}  // namespace loopfinder
