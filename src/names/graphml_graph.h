#pragma once

// Reading a GraphML graph through Expat, as NetworkX, Gephi, yEd and igraph write them.

#include <string_view>
#include <vector>

#include "names/graph_format.h"
#include "names/name_syntax.h"

namespace loopfinder::names {

struct NamedGraph;

// Adds the nodes and edges of the file's first graph to `graph`: its nodes in document order,
// then its edges in document order, each with its line; a graph nested in a node (a yEd group)
// counts as part of it. An edge is directed as its graph's edgedefault says, or as its own
// "directed" attribute says; an undirected edge goes both ways. An edge's end that no node
// element declares is a node all the same, as NetworkX reads it. Names are node ids, or with
// options.label_key set, the node's data of that key where it has some: the key's id, or its
// attr.name, among the keys for nodes; "label" also finds yEd's node graphics, whose NodeLabel
// text is then the name. Errors come at Expat's line and column: the XML's, and a graph
// without edgedefault, a node without an id or declared twice, an edge without both ends, a
// hyperedge, a label key no key declares, two nodes with one name, a name that cannot be one.
std::vector<SourceError> readGraphmlGraph(std::string_view text, const GraphmlOptions& options,
                                          NamedGraph& graph);

}  // namespace loopfinder::names
