#pragma once

#include <span>
#include <string>

#include "common/graph_types.h"

namespace loopfinder {

// One report line, " • Loop (1, 2, 3, 1) is a cycle\n", listing every id of `path_list` in
// order, repeats included; the verdict reads "not a cycle" when `is_loop_viable` is clear.
std::string generate_text_to_output(std::span<const NodeId> path_list, bool is_loop_viable);

// The heading "List of loops:\n" and then one "a cycle" line per loop, each showing the
// loop's stretch followed by its closing id.
std::string generate_full_list_to_output(const LoopList& ListOfViableLoops);

}  // namespace loopfinder
