#include "report/graph/loop_records.h"

#include <algorithm>

namespace loopfinder {

LoopRecords makeLoopRecords(const NodePlaces& places) {
    LoopRecords loop_records;
    const std::size_t numbers = places.ids.count;
    const std::size_t record_count = places.record_number.size();
    loop_records.first_record.assign(numbers + 1, 0);
    for (const std::uint32_t number : places.record_number) {
        ++loop_records.first_record[number + 1];
    }
    for (std::size_t number = 0; number < numbers; ++number) {
        loop_records.first_record[number + 1] += loop_records.first_record[number];
    }
    loop_records.records.resize(record_count);
    std::vector<std::uint32_t> filled(loop_records.first_record.begin(),
                                      loop_records.first_record.end() - 1);
    for (std::size_t record = 0; record < record_count; ++record) {
        loop_records.records[filled[places.record_number[record]]++] =
            static_cast<std::uint32_t>(record);
    }
    loop_records.taken_by.assign(numbers, 0);
    return loop_records;
}

void takeLoopRecords(LoopRecords& loop_records, const NodePlaces& places, const Loop& loop,
                     const PagedVector<std::uint8_t>& marker_hidden,
                     std::vector<std::uint32_t>& out) {
    out.clear();
    const std::size_t stamp = ++loop_records.stamp;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const std::uint32_t number = findId(places.ids, loop[k]);
        if (number == kNoIndex || loop_records.taken_by[number] == stamp || marker_hidden[number]) {
            continue;
        }
        loop_records.taken_by[number] = stamp;
        out.insert(out.end(), loop_records.records.begin() + loop_records.first_record[number],
                   loop_records.records.begin() + loop_records.first_record[number + 1]);
    }
    std::sort(out.begin(), out.end());
}

}  // namespace loopfinder
