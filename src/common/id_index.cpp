#include "common/id_index.h"

#include <algorithm>

namespace loopfinder {

namespace {

// Inserts id with the next number unless it is there already.
void insertHashed(IdIndex& index, NodeId id) {
    const std::size_t slot = detail::probeHashed(index, id);
    if (index.values[slot] == kNoIndex) {
        index.keys[slot] = id;
        index.values[slot] = index.count++;
    }
}

// The index of any list of ids: a span, or a node list's ids in whatever width it keeps them.
template <typename Ids>
IdIndex makeIdIndexOf(const Ids& ids) {
    IdIndex index;
    // A table up to a few times the list's length costs little more than the list itself.
    const std::size_t direct_limit = 4 * ids.size() + 1024;
    std::size_t hashed = 0;
    NodeId largest_direct = 0;
    NodeId next = ids.size() > 0 ? *ids.begin() : 0;
    bool consecutive = true;
    for (const NodeId id : ids) {
        consecutive = consecutive && id == next;
        ++next;
        if (id < direct_limit) {
            largest_direct = std::max(largest_direct, id);
        } else {
            ++hashed;
        }
    }
    // Ids and their distances are taken modulo 2^64, so a run may even wrap round past the
    // largest id.
    if (consecutive && ids.size() > 0 && ids.size() < kNoIndex) {
        index.first = *ids.begin();
        index.run = ids.size();
        index.count = static_cast<std::uint32_t>(ids.size());
        return index;
    }
    if (hashed < ids.size()) {
        index.direct.assign(static_cast<std::size_t>(largest_direct) + 1, kNoIndex);
    }
    if (hashed > 0) {
        const std::size_t slots = openAddressSlots(hashed);
        index.keys.assign(slots, 0);
        index.values.assign(slots, kNoIndex);
    }
    for (const NodeId id : ids) {
        if (id < index.direct.size()) {
            std::uint32_t& number = index.direct[id];
            if (number == kNoIndex) {
                number = index.count++;
            }
        } else {
            insertHashed(index, id);
        }
    }
    return index;
}

}  // namespace

IdIndex makeIdIndex(std::span<const NodeId> ids) {
    return makeIdIndexOf(ids);
}

IdIndex makeIdIndex(const NodeList& node_list) {
    return makeIdIndexOf(node_list.ids);
}

}  // namespace loopfinder
