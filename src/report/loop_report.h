#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/graph_types.h"

namespace loopfinder {

// One report line, " • Loop (1, 2, 3, 1) is a cycle\n", listing every id of `path_list` in
// order, repeats included; the verdict reads "not a cycle" when `is_loop_viable` is clear.
std::string generate_text_to_output(std::span<const NodeId> path_list, bool is_loop_viable);

// The heading "List of loops:\n" and then one "a cycle" line per loop, each showing the
// loop's stretch followed by its closing id. The plain way: the report held whole.
std::string generate_full_list_to_output(const LoopList& ListOfViableLoops);

// Prints the same bytes as generate_full_list_to_output on standard output, a line at a time,
// never holding the report whole: it can run to gigabytes. A loop that views `chain` is
// written from the chain's decimal text, worked out once; any other loop digit by digit.
void printLoopReport(const LoopList& loops, const Chain& chain);

// Number of lines of the report: the heading and one per loop.
inline std::size_t reportLineCount(const LoopList& loops) {
    return loops.size() + 1;
}

// Line `index` of the report, without its line feed, written into `scratch`: the heading for
// index 0, else the line of loop index - 1.
std::string_view reportLine(const LoopList& loops, std::size_t index, std::string& scratch);

}  // namespace loopfinder
