#pragma once

// The verdicts on a candidate loop and the trace text of each.

#include <cstddef>
#include <string_view>

namespace loopfinder {

enum class LoopVerdict {
    Viable,
    NotClosed,    // last id differs from the first; has no message
    NoSuchNode,   // an id of the loop names no node
    PointReused,  // a node is entered a second time
    NotACycle,    // the next id is not among the current node's neighbours
};
inline constexpr std::size_t kLoopVerdictCount = 5;

// The trace text of a verdict, with its two line feeds; empty for NotClosed.
std::string_view verdictText(LoopVerdict verdict);

}  // namespace loopfinder
