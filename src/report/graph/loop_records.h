#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/graph_types.h"
#include "common/id_index.h"
#include "common/page_allocator.h"
#include "report/layout/node_layout.h"

namespace loopfinder {

// The node records of the ids the loops hold, for the loops to redraw. The loops are stretches
// of the chain, so their ids are a few hundred where the graph may hold millions: each gets a
// slot of its own (its number in `slots`), and only their records are listed, those of slot s
// being records[first_record[s] .. first_record[s + 1]), in node-list order.
struct LoopRecords {
    IdIndex slots;                            // a loop id's slot
    std::vector<std::uint32_t> numbers;       // by slot: the id's number, kNoIndex if none
    std::vector<std::uint32_t> first_record;  // by slot, and one past the last
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> taken_by;  // by slot: the latest takeLoopRecords call that took it
    std::size_t stamp = 0;
};

// A record of a loop id, and the id's slot.
struct LoopRecord {
    std::uint32_t record = 0;
    std::uint32_t slot = 0;
};

LoopRecords makeLoopRecords(const NodeList& node_list, const NodePlaces& places,
                            const LoopList& loops);

// The node records that `loop` redraws, in node-list order, leaving out those of the ids whose
// marker is hidden already (marker_hidden, a bit by id number).
void takeLoopRecords(LoopRecords& loop_records, const Loop& loop,
                     const PagedVector<std::uint64_t>& marker_hidden, std::vector<LoopRecord>& out);

}  // namespace loopfinder
