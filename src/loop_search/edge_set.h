#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace loopfinder {

// A set of directed edges between small dense indices, answering membership in O(1), with no
// allocation per edge. Few indices with many edges between them (a dense graph) get a bit per
// possible edge; otherwise open addressing with linear probing over one flat array.
struct EdgeSet {
    // Bit matrix, row `from`, column `to`; empty when the set uses the table.
    std::vector<std::uint64_t> bits;
    std::uint64_t row_words = 0;
    std::vector<std::uint64_t> slots;  // size a power of two; kEmptySlot marks a free slot
    std::uint64_t mask = 0;
};

inline constexpr std::uint64_t kEmptySlot = ~std::uint64_t{0};

// Room for `expected_edges` insertions between indices below `index_count`, in whichever form
// takes less memory: the table at a load of at most one half, or the bit matrix.
EdgeSet makeEdgeSet(std::size_t expected_edges, std::size_t index_count);
void insertEdge(EdgeSet& set, std::uint32_t from, std::uint32_t to);
bool containsEdge(const EdgeSet& set, std::uint32_t from, std::uint32_t to);

}  // namespace loopfinder
