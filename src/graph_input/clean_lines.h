#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/graph_types.h"
#include "graph_input/read_window.h"

namespace loopfinder {

// The lists the quick reader of clean lines fills, and scratch space it reuses from line to line.
struct CleanLineLists {
    NodeList& nodes;
    Chain& chain;
    std::vector<NodeId>& scratch;
};

// Reads the clean lines at the front of the window, a run of whole lines (the last one without its
// line feed), into `lists`, as the full reader would: a node line `ID:N,N,...`, a chain line
// `N,N,...` that replaces the chain, or a line of one number, which is ignored. Clean means
// that every number is 1 to 16 ASCII digits and that only ',' ':' and '\n' stand between them,
// so a clean line is ASCII and its numbers are valid. Stops at the first line that is not clean
// (an empty one, a sign, a second colon, a space, a byte that is not ASCII, ...) and gives the
// offset of its start, which nothing was taken from; or the size of the window when every line was
// clean. A line whose numbers need bytes closer to the window's readable end than a word is
// left to the full reader too.
std::size_t readCleanLines(ReadWindow window, CleanLineLists lists);

}  // namespace loopfinder
