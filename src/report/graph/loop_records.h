#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/graph_types.h"
#include "report/layout/node_layout.h"

namespace loopfinder {

// The node records of each id number, for the loops: records[first_record[n] ..
// first_record[n + 1]), and the latest takeLoopRecords call that took them, so that a loop
// takes them once.
struct LoopRecords {
    std::vector<std::uint32_t> first_record;
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> taken_by;
    std::size_t stamp = 0;
};

LoopRecords makeLoopRecords(const NodePlaces& places);

// The node records that `loop` redraws, in node-list order, leaving out those of the ids whose
// marker is hidden already (marker_hidden, by id number).
void takeLoopRecords(LoopRecords& loop_records, const NodePlaces& places, const Loop& loop,
                     const PagedVector<std::uint8_t>& marker_hidden,
                     std::vector<std::uint32_t>& out);

}  // namespace loopfinder
