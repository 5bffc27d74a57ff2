#include "loop_search/chain_index.h"

#include <unordered_map>

namespace loopfinder {

namespace {

constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

}  // namespace

ChainIndex indexChain(const NodeList& nodeList, const Chain& mainGrandine) {
    const std::size_t n = mainGrandine.size();
    ChainIndex index;
    index.compact.resize(n);
    index.has_node.resize(n);
    index.previous.resize(n);
    index.leads_to_next.assign(n, 0);

    // Dense indices for the distinct chain ids, and each one's latest position so far.
    std::unordered_map<NodeId, std::uint32_t> dense;
    dense.reserve(n);
    std::vector<std::ptrdiff_t> last_position;
    for (std::size_t p = 0; p < n; ++p) {
        const auto [entry, added] =
            dense.try_emplace(mainGrandine[p], static_cast<std::uint32_t>(dense.size()));
        if (added) {
            last_position.push_back(-1);
        }
        index.compact[p] = entry->second;
        index.previous[p] = last_position[entry->second];
        last_position[entry->second] = static_cast<std::ptrdiff_t>(p);
    }

    // The first record of each chain id; the scan ends once every one is found.
    const std::size_t distinct = dense.size();
    std::vector<std::size_t> first_record(distinct, kNoRecord);
    std::size_t found = 0;
    for (std::size_t r = 0; r < nodeList.size() && found < distinct; ++r) {
        const auto entry = dense.find(nodeList[r].id);
        if (entry != dense.end() && first_record[entry->second] == kNoRecord) {
            first_record[entry->second] = r;
            ++found;
        }
    }

    // Only edges between chain ids can ever be asked about.
    std::size_t listed = 0;
    for (std::size_t record : first_record) {
        if (record != kNoRecord) {
            listed += nodeList[record].neighbors.size();
        }
    }
    index.edges = makeEdgeSet(listed, distinct);
    for (std::uint32_t from = 0; from < distinct; ++from) {
        if (first_record[from] == kNoRecord) {
            continue;
        }
        for (NodeId neighbor : nodeList[first_record[from]].neighbors) {
            const auto entry = dense.find(neighbor);
            if (entry != dense.end()) {
                insertEdge(index.edges, from, entry->second);
            }
        }
    }

    for (std::size_t p = 0; p < n; ++p) {
        index.has_node[p] = first_record[index.compact[p]] != kNoRecord;
        if (p + 1 < n) {
            index.leads_to_next[p] =
                containsEdge(index.edges, index.compact[p], index.compact[p + 1]);
        }
    }
    return index;
}

}  // namespace loopfinder
