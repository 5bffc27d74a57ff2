#pragma once

// Reading a Graphviz DOT graph through Graphviz's own parser, so that a file reads here as
// Graphviz's tools read it: digraph and graph, strict, attribute lists, node statements, default
// statements, "a -> b -> c" chains, subgraphs and clusters as edge ends, ports, quoted, HTML and
// concatenated ids, comments and preprocessor lines.

#include <string_view>
#include <vector>

#include "names/graph_format.h"
#include "names/name_syntax.h"

namespace loopfinder::names {

struct NamedGraph;

// Adds the graph's nodes to `graph` in the order in which the file first names them (a node
// statement alone is a node without edges), then its edges as gvpr's E{} lists them: an
// undirected graph's edge in both directions, a repeated edge counted as a repeat. A byte-order
// mark at the start is passed over; the text must be UTF-8 without NUL bytes and hold one
// graph. Graphviz's own errors and warnings (a warning means a part is read otherwise than
// written) come at the line Graphviz names; nothing is added once there is an error.
// Graphviz's parser keeps its state in globals: reads are one at a time, whatever the thread,
// and Graphviz's error handler is the caller's again afterwards.
std::vector<SourceError> readDotGraph(std::string_view text, const DotOptions& options,
                                      NamedGraph& graph);

}  // namespace loopfinder::names
