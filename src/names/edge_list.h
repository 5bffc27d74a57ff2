#pragma once

// Reading an edge list whose nodes are names, and a chain file of such names. Every line that
// cannot be read gives one error; nothing is dropped without one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_syntax.h"

namespace loopfinder::names {

struct NamedEdge {
    std::string from;
    std::string to;
    std::size_t line = 0;  // from 1
};

struct EdgeList {
    std::vector<NamedEdge> edges;  // in file order, repeats and self loops included
    std::vector<SourceError> errors;
};

// One edge per line: two names separated by blanks, a comma or "->", then an optional ';'.
// Empty lines and '#' comments are skipped, and so is a UTF-8 byte-order mark at the start.
EdgeList readEdgeList(std::string_view text);

struct NamedGraph;

// The same, straight into `graph`: the reader for edge lists of a gigabyte. Gives the errors;
// once there is one, the rest of the text is read for errors alone.
std::vector<SourceError> readEdgeListGraph(std::string_view text, NamedGraph& graph);

struct NamedPlace {
    std::string name;
    std::size_t line = 0;
    std::size_t column = 0;
};

struct ChainNames {
    std::vector<NamedPlace> names;  // in file order
    std::vector<SourceError> errors;
};

// Names in order, any number a line, separated as in an edge list ("a -> b -> c", "a, b, c").
ChainNames readChainNames(std::string_view text);

}  // namespace loopfinder::names
