#pragma once

// The chain that `data` gives loopfinder when the user gives none: the graph's elementary cycles
// of three nodes or more, shortest first, one after the other, each as a stretch of the chain
// that loopfinder closes into that loop. loopfinder tests every stretch of three ids or more, so
// a chain of n ids costs a trace of about n^3 / 6 ids; the chain is kept short and made to carry
// as many different cycles as it can.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "names/named_graph.h"

namespace loopfinder::names {

struct CycleChainLimits {
    std::size_t max_ids = 400;  // 400 ids make a trace near 50 MB
    // For finding and counting the cycles, which can be exponentially many.
    std::chrono::milliseconds time{1000};
    std::size_t max_count = 1'000'000;  // cycles counted at most
};

enum class GraphCycles {
    none,           // no cycle at all (self loops aside)
    only_two_node,  // cycles a -> b -> a only, which loopfinder never lists
    three_or_more,  // cycles of three nodes or more
};

struct CycleChain {
    std::vector<std::uint64_t> ids;
    std::size_t cycles_covered = 0;  // different cycles that loopfinder lists from `ids`
    std::size_t loops_listed = 0;    // loops it lists, a cycle once for each stretch it is
    // Cycles of three nodes or more in the graph: all of them, or when the count stopped at a
    // bound, at least this many (those counted by then, and no fewer than those covered).
    std::size_t cycles_counted = 0;
    bool count_complete = false;
    GraphCycles cycles = GraphCycles::none;
};

// The chain through the shortest cycles of three nodes or more that fit in `limits.max_ids`
// ids; a cycle longer than that never joins it, so the chain may stay empty. The cycles are
// searched within each strongly connected group: for up to half of `limits.time`, all of them
// with Hawick and James's enumeration, which counts them and, when it finishes, gives the
// shortest exactly; when they are too many for that, a length at a time with Tiernan's, the
// shortest first, until the chain is full or the time is up. Either stops at `limits.max_count`
// cycles. What a search cut short by the time finds depends on the machine's speed. Throws
// std::length_error for a graph of 2^32 nodes or more, as strongGroups does.
CycleChain cycleChain(const NamedGraph& graph, const CycleChainLimits& limits = {});

}  // namespace loopfinder::names
