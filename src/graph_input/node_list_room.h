#pragma once

#include <cstddef>
#include <optional>

#include "common/graph_types.h"

namespace loopfinder {

// Room for the node list of a text of `size` bytes, so that its arrays never move while they
// grow. A node line takes at least four bytes ("1:2" and its line feed) and each neighbour
// at least two, so this bounds what any text can need: four bytes of 32-bit values per byte of
// text in all. The room is address space only: the arrays' pages are given memory as they are
// written (mapped_pages.h), so a bound many times the machine's memory costs nothing more, and
// the same bound is asked for on any machine. Only an address-space limit (ulimit -v, prlimit
// --as) counts it: a bound that would take more than half of what the limit leaves is not asked
// for (the rest of the run needs room too), nor one the system refuses; the arrays then grow as
// they go, by moving their pages. An array that must widen to 64 bits doubles its room then.
void reserveForText(NodeList& nodes, std::size_t size);

// The address space a run has, as reserveForText finds it.
struct AddressSpace {
    std::optional<std::size_t> limit;  // RLIMIT_AS, when there is one
    std::size_t mapped = 0;            // what the process has mapped already
};

// The room reserveForText asks for, in values of each array: node ids and neighbour ends take
// `records` each, neighbour ids `neighbours`.
struct NodeListRoom {
    std::size_t records = 0;
    std::size_t neighbours = 0;
};

// The room for a text of `size` bytes within `space`; none when the bound does not fit.
std::optional<NodeListRoom> nodeListRoom(std::size_t size, const AddressSpace& space);

}  // namespace loopfinder
