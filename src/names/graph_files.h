#pragma once

// The two files that carry a named graph to the program: Data.txt (its title, a node line for
// each node that leads somewhere and a chain line) and names.txt (its header, then each node's
// id, a tab and its name). A gigabyte's graph gives hundreds of megabytes of them, so they are
// made a piece of about a megabyte at a time and handed on as they are made.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "names/file_pair_marks.h"
#include "names/named_graph.h"

namespace loopfinder::names {

// Takes the next piece of a file; false stops the writing (a write failed).
using TakePiece = std::function<bool(std::string_view piece)>;

// Data.txt: the title line, the node line of each node that leads somewhere (a node line needs
// a neighbour), in id order, then the chain line when the chain has two ids or more (one id
// alone would be no chain line: no comma). False when `take` stopped it.
bool writeDataText(const NamedGraph& graph, std::span<const std::uint64_t> chain,
                   const TakePiece& take);

// names.txt: the header that binds it to the Data.txt of `data_digest` and to the lines below
// it, then one line per node. False when `take` stopped it.
bool writeNamesText(const NamedGraph& graph, const DataDigest& data_digest, const TakePiece& take);

// The same, whole, for small graphs.
std::string dataFileText(const NamedGraph& graph, std::span<const std::uint64_t> chain);
std::string namesFileText(const NamedGraph& graph, const DataDigest& data_digest);

}  // namespace loopfinder::names
