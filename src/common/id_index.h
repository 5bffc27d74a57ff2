#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/graph_types.h"
#include "common/open_address_table.h"
#include "common/page_allocator.h"

namespace loopfinder {

// Numbers the distinct ids of a node list (or of any list of ids, such as the main chain) 0, 1,
// 2, ... in order of first appearance, and finds an id's number in constant time: the graph
// passes look up both ends of millions of edges, the loop search every neighbour of the chain.
// Ids that are mostly small (the usual 0..n-1 or 1..n) are looked up in a plain table, others
// in an open-addressing hash table; a list of consecutive ids in rising order (first, first + 1,
// ..., as files number their nodes) needs no table at all: an id's number is its distance from
// the first. Whoever needs more per id (the layout: its place) keeps it in an array of its own,
// indexed by the number.
inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

struct IdIndex {
    std::uint32_t count = 0;  // distinct ids
    // Ids first .. first + run - 1 have the numbers 0 .. run - 1; run is 0 unless the whole list
    // is such a run, and then the tables are empty.
    NodeId first = 0;
    std::uint64_t run = 0;
    // Ids below direct.size() are found at direct[id], kNoIndex for an id the list lacks.
    PagedVector<std::uint32_t> direct;
    // The rest: slot keys and values, a power of two of them, values kNoIndex where free.
    PagedVector<NodeId> keys;
    PagedVector<std::uint32_t> values;
};

IdIndex makeIdIndex(const NodeList& node_list);
IdIndex makeIdIndex(std::span<const NodeId> ids);

namespace detail {
// The slot of a hashed id, or the free slot where it belongs. The high half of the product
// spreads ids that differ only in their high half as well as consecutive ones.
inline std::size_t probeHashed(const IdIndex& index, NodeId id) {
    const std::size_t mask = index.keys.size() - 1;
    return probeSlot(index.keys.data(), mask, fibonacciHash(id) >> 32 & mask, id,
                     [&](std::size_t slot) { return index.values[slot] == kNoIndex; });
}
}  // namespace detail

inline std::uint32_t findId(const IdIndex& index, NodeId id) {
    // Below `first`, the difference wraps round past any run.
    if (id - index.first < index.run) {
        return static_cast<std::uint32_t>(id - index.first);
    }
    if (id < index.direct.size()) {
        return index.direct[id];
    }
    if (index.keys.empty()) {
        return kNoIndex;
    }
    const std::size_t slot = detail::probeHashed(index, id);
    return index.values[slot];
}

}  // namespace loopfinder
