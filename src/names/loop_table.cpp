#include "names/loop_table.h"

#include <algorithm>

#include "common/invariant.h"
#include "common/open_address_table.h"

namespace loopfinder::names {
namespace {

// Where the cycle of `numbers` starts when read from its smallest number: the same node for
// every rotation of it, since a cycle's nodes are distinct.
std::size_t cycleStart(std::span<const std::uint32_t> numbers) {
    return static_cast<std::size_t>(std::min_element(numbers.begin(), numbers.end()) -
                                    numbers.begin());
}

std::uint64_t cycleHash(std::span<const std::uint32_t> numbers) {
    const std::size_t start = cycleStart(numbers);
    std::uint64_t hash = numbers.size();
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        hash = fibonacciHash(hash ^ numbers[(start + k) % numbers.size()]) + (hash >> 29);
    }
    return hash;
}

// Whether `a` and `b` are one cycle listed from two of its nodes, or from the same node.
bool isSameCycle(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t a_start = cycleStart(a);
    const std::size_t b_start = cycleStart(b);
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[(a_start + k) % a.size()] != b[(b_start + k) % b.size()]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void addLoop(LoopTable& table, std::span<const std::uint32_t> numbers) {
    LOOPFINDER_ASSERT(!numbers.empty());
    if (table.distinct) {
        const std::uint64_t hash = cycleHash(numbers);
        const auto [first, last] = table.by_cycle.equal_range(hash);
        for (auto found = first; found != last; ++found) {
            if (isSameCycle(loopAt(table, found->second), numbers)) {
                ++table.listed[found->second];
                return;
            }
        }
        table.by_cycle.emplace(hash, loopCount(table));
    }
    table.numbers.insert(table.numbers.end(), numbers.begin(), numbers.end());
    table.ends.push_back(table.numbers.size());
    table.listed.push_back(1);
}

}  // namespace loopfinder::names
