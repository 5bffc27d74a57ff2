#pragma once

// The loops of a run, kept until every one has been checked, since nothing may be printed
// before: each as the numbers of its nodes (without the closing one), in order of listing. With
// `distinct`, a cycle listed again, from any of its nodes, is counted with the first listing
// instead of kept again, so that memory grows with the different cycles alone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace loopfinder::names {

struct LoopTable {
    bool distinct = false;
    std::vector<std::uint32_t> numbers;  // every loop's node numbers, one loop after the other
    std::vector<std::size_t> ends;       // where each loop's numbers end in `numbers`
    std::vector<std::uint64_t> listed;   // how many times each loop was listed
    // With `distinct`: the hash of each loop's nodes read from its smallest number on, which
    // two listings of one cycle share whatever node each starts at, to the loops with it.
    std::unordered_multimap<std::uint64_t, std::size_t> by_cycle;
};

// Adds the loop of `numbers` (distinct node numbers, at least one) as listed once more.
void addLoop(LoopTable& table, std::span<const std::uint32_t> numbers);

inline std::size_t loopCount(const LoopTable& table) {
    return table.ends.size();
}

// Loop `k`'s node numbers, from the node it was first listed from.
inline std::span<const std::uint32_t> loopAt(const LoopTable& table, std::size_t k) {
    const std::size_t begin = k == 0 ? 0 : table.ends[k - 1];
    return std::span<const std::uint32_t>(table.numbers).subspan(begin, table.ends[k] - begin);
}

}  // namespace loopfinder::names
