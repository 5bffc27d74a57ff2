#include "report/graph/loop_records.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "common/bits.h"
#include "common/invariant.h"

namespace loopfinder {

namespace {

// The ids of the loops, each once or more: every id of the stretches the loops cover. Loops are
// views of one chain and overlap, so the stretches are merged where they share memory, and
// each id of the chain is read once, however many loops hold it.
std::vector<NodeId> loopIds(const LoopList& loops) {
    std::vector<std::pair<const NodeId*, const NodeId*>> stretches;
    stretches.reserve(loops.size());
    for (const Loop& loop : loops) {
        stretches.emplace_back(loop.stretch.data(), loop.stretch.data() + loop.stretch.size());
    }
    // Pointers into different lists are ordered by std::less; two stretches that overlap lie
    // in one list.
    const std::less<const NodeId*> before;
    std::sort(stretches.begin(), stretches.end(),
              [&before](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::vector<NodeId> ids;
    const NodeId* covered = nullptr;  // the end of the ids taken from the stretch at hand
    for (const auto& [begin, end] : stretches) {
        const NodeId* from = covered != nullptr && !before(covered, begin) ? covered : begin;
        if (before(from, end)) {
            ids.insert(ids.end(), from, end);
            covered = end;
        }
    }
    return ids;
}

}  // namespace

LoopRecords makeLoopRecords(const NodeList& node_list, const NodePlaces& places,
                            const LoopList& loops) {
    LoopRecords loop_records;
    loop_records.slots = makeIdIndex(loopIds(loops));
    const std::size_t slots = loop_records.slots.count;
    loop_records.numbers.assign(slots, kNoIndex);
    // The records of the loop ids with their slots, in node-list order; then each slot's, by a
    // counting sort, which keeps that order.
    std::vector<LoopRecord> found;
    loop_records.first_record.assign(slots + 1, 0);
    for (std::size_t record = 0; record < node_list.size(); ++record) {
        const NodeId id = node_list.ids[record];
        const std::uint32_t slot = findId(loop_records.slots, id);
        if (slot != kNoIndex) {
            found.push_back({static_cast<std::uint32_t>(record), slot});
            ++loop_records.first_record[slot + 1];
            loop_records.numbers[slot] = recordNumber(places, record);
        }
    }
    for (std::size_t slot = 0; slot < slots; ++slot) {
        loop_records.first_record[slot + 1] += loop_records.first_record[slot];
    }
    loop_records.records.resize(found.size());
    std::vector<std::uint32_t> filled(loop_records.first_record.begin(),
                                      loop_records.first_record.end() - 1);
    for (const LoopRecord& entry : found) {
        loop_records.records[filled[entry.slot]++] = entry.record;
    }
    loop_records.taken_by.assign(slots, 0);
    return loop_records;
}

void takeLoopRecords(LoopRecords& loop_records, const Loop& loop,
                     const PagedVector<std::uint64_t>& marker_hidden,
                     std::vector<LoopRecord>& out) {
    out.clear();
    const std::size_t stamp = ++loop_records.stamp;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const std::uint32_t slot = findId(loop_records.slots, loop[k]);
        LOOPFINDER_ASSERT(slot != kNoIndex);  // every id of every loop has a slot
        const std::uint32_t number = loop_records.numbers[slot];
        if (number == kNoIndex || loop_records.taken_by[slot] == stamp ||
            testBit(marker_hidden.data(), number)) {
            continue;
        }
        loop_records.taken_by[slot] = stamp;
        for (std::uint32_t at = loop_records.first_record[slot];
             at < loop_records.first_record[slot + 1]; ++at) {
            out.push_back({loop_records.records[at], slot});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const LoopRecord& a, const LoopRecord& b) { return a.record < b.record; });
}

}  // namespace loopfinder
