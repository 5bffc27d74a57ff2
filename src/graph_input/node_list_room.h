#pragma once

#include <cstddef>

#include "common/graph_types.h"

namespace loopfinder {

// Room for the node list of a text of `size` bytes, so that its arrays are never copied while
// they grow. A node line takes at least four bytes ("1:2" and its line feed) and each neighbour
// at least two, so this bounds what any text can need. Pages that are reserved but never
// written cost address space only. A bound beyond a quarter of the machine's memory is not asked
// for, nor one that would take more than half of what an address-space limit leaves (the rest
// of the run needs room too), nor one the system refuses: the arrays then grow as they go. The
// arrays start in 32 bits; one that must widen to 64 asks for twice its room then.
void reserveForText(NodeList& nodes, std::size_t size);

}  // namespace loopfinder
