#include "loop_search/edge_set.h"

#include <algorithm>

#include "common/bits.h"
#include "common/open_address_table.h"

namespace loopfinder {

namespace {

std::uint64_t edgeKey(std::uint32_t from, std::uint32_t to) {
    return (std::uint64_t{from} << 32) | to;
}

// The slot that holds the edge's key, or the free slot where it belongs. The probe starts at
// bits 17 and up of the product, which in a table of up to 2^15 slots depend on `to` alone: the
// search asks for the edges into one start from every later position in turn, and those probes
// then begin at the same slot and stay in cache. A start with many edges into it pays for that
// in longer probes.
std::size_t edgeSlot(const EdgeSet& set, std::uint64_t key) {
    return probeSlot(set.slots.data(), set.mask, fibonacciHash(key) >> 17 & set.mask, key,
                     [&](std::size_t slot) { return set.slots[slot] == kEmptySlot; });
}

}  // namespace

EdgeSet makeEdgeSet(std::size_t expected_edges, std::size_t index_count) {
    const std::size_t capacity = openAddressSlots(expected_edges + 1);
    const std::size_t row_words = bitWords(index_count);
    // Filled after construction, not by a braced list whose allocation g++ 12 may answer, when
    // refused, by destroying members twice (doc/architecture.md).
    EdgeSet set;
    if (index_count == 0 || row_words <= capacity / index_count) {
        set.bits.resize(std::max<std::size_t>(row_words * index_count, 1));
        set.row_words = row_words;
    } else {
        set.slots.assign(capacity, kEmptySlot);
        set.mask = capacity - 1;
    }
    return set;
}

void insertEdge(EdgeSet& set, std::uint32_t from, std::uint32_t to) {
    if (!set.bits.empty()) {
        setBit(set.bits.data() + from * set.row_words, to);
        return;
    }
    const std::uint64_t key = edgeKey(from, to);
    set.slots[edgeSlot(set, key)] = key;
}

bool containsEdge(const EdgeSet& set, std::uint32_t from, std::uint32_t to) {
    if (!set.bits.empty()) {
        return testBit(set.bits.data() + from * set.row_words, to);
    }
    const std::uint64_t key = edgeKey(from, to);
    return set.slots[edgeSlot(set, key)] == key;
}

}  // namespace loopfinder
