/*
 * Turns a chain and a node list into arrays that answer questions about a chain position by
 * lookup. Chain ids first become dense indices, and these address the later tables: last position
 * seen, first record and edge set. The closing pass must come last, because it reads both the
 * first records and the finished edges.
 */
#include "loop_search/chain_index.h"

#include "common/id_index.h"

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
    const IdIndex dense = makeIdIndex(mainGrandine);
    std::vector<std::ptrdiff_t> last_position(dense.count, -1);
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t compact = findId(dense, mainGrandine[p]);
        // The old entry is read before it is overwritten, so ids 5, 7, 5 give previous -1, -1, 0.
        index.compact[p] = compact;
        index.previous[p] = last_position[compact];
        last_position[compact] = static_cast<std::ptrdiff_t>(p);
    }

    // The first record of each chain id; the scan ends once every one is found.
    const std::size_t distinct = dense.count;
    std::vector<std::size_t> first_record(distinct, kNoRecord);
    std::size_t found = 0;
    for (std::size_t r = 0; r < nodeList.size() && found < distinct; ++r) {
        const std::uint32_t compact = findId(dense, nodeList.ids[r]);
        // Ids outside the chain give kNoIndex, which must be ruled out before it is used as a
        // subscript.
        if (compact != kNoIndex && first_record[compact] == kNoRecord) {
            first_record[compact] = r;
            ++found;
        }
    }

    // Only edges between chain ids can ever be asked about.
    std::size_t listed = 0;
    // An upper bound: neighbours outside the chain and repeated ones are counted too, though they
    // add no edge.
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
            const std::uint32_t to = findId(dense, neighbor);
            if (to != kNoIndex) {
                insertEdge(index.edges, from, to);
            }
        }
    }

    for (std::size_t p = 0; p < n; ++p) {
        index.has_node[p] = first_record[index.compact[p]] != kNoRecord;
        // The last position has no successor and keeps its initial 0.
        if (p + 1 < n) {
            index.leads_to_next[p] =
                containsEdge(index.edges, index.compact[p], index.compact[p + 1]);
        }
    }
    return index;
}

}  // namespace loopfinder
