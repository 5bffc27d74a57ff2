#include "report/graph/loop_records.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <span>
#include <vector>

#include "common/bits.h"

namespace loopfinder {
namespace {

// What a loop redraws, found the plain way: every record whose id the loop holds, in
// node-list order, but those of ids whose marker is hidden.
std::vector<std::uint32_t> plainLoopRecords(const NodeList& nodes, const NodePlaces& places,
                                            const Loop& loop,
                                            const PagedVector<std::uint64_t>& marker_hidden) {
    std::set<NodeId> ids;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        ids.insert(loop[k]);
    }
    std::vector<std::uint32_t> records;
    for (std::uint32_t record = 0; record < nodes.size(); ++record) {
        if (ids.count(nodes.ids[record]) != 0 &&
            !testBit(marker_hidden.data(), recordNumber(places, record))) {
            records.push_back(record);
        }
    }
    return records;
}

// Loops as the search makes them, views of one chain that overlap, and loops of lists of their
// own, over node lists with repeated ids and chain ids the list lacks: each loop takes the
// records the plain way finds, and an id keeps one slot, which no other id shares.
TEST(LoopRecords, EachLoopTakesTheRecordsOfItsIds) {
    std::mt19937 random(27);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        NodeList nodes;
        const int count = std::uniform_int_distribution<int>(1, 60)(random);
        for (int k = 0; k < count; ++k) {
            // Consecutive ids in some rounds, which number records without a table.
            const NodeId id = round % 3 == 0 ? NodeId(k) : random() % 40;
            nodes.push_back(Node{id, {}});
        }
        const NodePlaces places = layOutNodes(nodes);
        std::vector<NodeId> chain(30);
        for (NodeId& id : chain) {
            id = random() % 50;
        }
        std::vector<std::vector<NodeId>> own = {{1, 2, 3}, {41, 7}};
        LoopList loops;
        for (int k = 0; k < 12; ++k) {
            const std::size_t from = random() % 28;
            const std::size_t length = 1 + random() % (chain.size() - from - 1);
            loops.push_back(Loop{std::span<const NodeId>(chain).subspan(from, length)});
        }
        for (const std::vector<NodeId>& list : own) {
            loops.push_back(Loop{list});
        }
        PagedVector<std::uint64_t> marker_hidden(bitWords(places.ids.count), 0);
        for (std::uint32_t number = 0; number < places.ids.count; ++number) {
            if (random() % 5 == 0) {
                setBit(marker_hidden.data(), number);
            }
        }
        LoopRecords loop_records = makeLoopRecords(nodes, places, loops);
        std::map<NodeId, std::uint32_t> slot_of_id;
        std::vector<LoopRecord> taken;
        for (const Loop& loop : loops) {
            takeLoopRecords(loop_records, loop, marker_hidden, taken);
            std::vector<std::uint32_t> records;
            for (const LoopRecord& entry : taken) {
                records.push_back(entry.record);
                const auto [at, added] =
                    slot_of_id.try_emplace(nodes.ids[entry.record], entry.slot);
                EXPECT_EQ(at->second, entry.slot) << "id " << at->first;
            }
            EXPECT_EQ(records, plainLoopRecords(nodes, places, loop, marker_hidden));
        }
        std::set<std::uint32_t> slots;
        for (const auto& [id, slot] : slot_of_id) {
            EXPECT_TRUE(slots.insert(slot).second) << "slot " << slot << " shared";
        }
    }
}

}  // namespace
}  // namespace loopfinder
