#pragma once

// The loops of a table written out with their names, in each of the forms of LoopFormat.
//
// text: one loop a line, names as an edge list writes them, joined by " -> ", the first again at
//       the end: "a -> b -> c -> a", which reads back as a chain file. With the count,
//       "  # listed 4 times" after it, a comment to that reader.
// csv:  the header "loop,step,name" (",listed" with the count), then a row per node of each
//       loop: loops numbered from 1, steps from 1, the first node not repeated at the end, so
//       that a loop of n nodes has n rows; fields quoted as RFC 4180 asks.
// json: an array of loops, each {"nodes": [names...], "listed": N}, one a line; the first node
//       is not repeated at the end either.
// dot:  a Graphviz digraph of the loops' nodes and edges, each node by its name, each loop in a
//       colour of its own. An edge that several loops share is drawn once, in all their colours
//       side by side (a Graphviz colour list): one line per loop would make dot route a bundle
//       of near-parallel curves around each other, where the list keeps the layout of the
//       graph itself and still shows which loops pass. Its tooltip names them.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "names/loop_format.h"
#include "names/loop_table.h"

namespace loopfinder::names {

// What `writeLoops` hands out, a large piece at a time.
using TextSink = std::function<void(std::string_view)>;

// Writes `table`'s loops in `format`, each node by names[its number]; `with_count` adds how
// many times each was listed where the form has no place for it otherwise (text and csv).
void writeLoops(LoopFormat format, const LoopTable& table, std::span<const std::string_view> names,
                bool with_count, const TextSink& sink);

}  // namespace loopfinder::names
