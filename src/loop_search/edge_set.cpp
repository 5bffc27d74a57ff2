#include "loop_search/edge_set.h"

#include <algorithm>
#include <bit>

namespace loopfinder {

namespace {

std::uint64_t edgeKey(std::uint32_t from, std::uint32_t to) {
    return (std::uint64_t{from} << 32) | to;
}

std::uint64_t slotOf(const EdgeSet& set, std::uint64_t key) {
    // Fibonacci hashing spreads the dense indices over the table.
    return (key * 0x9E3779B97F4A7C15ULL >> 17) & set.mask;
}

}  // namespace

EdgeSet makeEdgeSet(std::size_t expected_edges, std::size_t index_count) {
    const std::size_t capacity = std::bit_ceil(expected_edges * 2 + 2);
    const std::size_t row_words = (index_count + 63) / 64;
    if (index_count == 0 || row_words <= capacity / index_count) {
        return EdgeSet{
            std::vector<std::uint64_t>(std::max<std::size_t>(row_words * index_count, 1)),
            row_words,
            {},
            0};
    }
    return EdgeSet{{}, 0, std::vector<std::uint64_t>(capacity, kEmptySlot), capacity - 1};
}

void insertEdge(EdgeSet& set, std::uint32_t from, std::uint32_t to) {
    if (!set.bits.empty()) {
        set.bits[from * set.row_words + to / 64] |= std::uint64_t{1} << (to % 64);
        return;
    }
    const std::uint64_t key = edgeKey(from, to);
    for (std::uint64_t slot = slotOf(set, key);; slot = (slot + 1) & set.mask) {
        if (set.slots[slot] == key) {
            return;
        }
        if (set.slots[slot] == kEmptySlot) {
            set.slots[slot] = key;
            return;
        }
    }
}

bool containsEdge(const EdgeSet& set, std::uint32_t from, std::uint32_t to) {
    if (!set.bits.empty()) {
        return (set.bits[from * set.row_words + to / 64] >> (to % 64)) & 1;
    }
    const std::uint64_t key = edgeKey(from, to);
    for (std::uint64_t slot = slotOf(set, key);; slot = (slot + 1) & set.mask) {
        if (set.slots[slot] == key) {
            return true;
        }
        if (set.slots[slot] == kEmptySlot) {
            return false;
        }
    }
}

}  // namespace loopfinder
