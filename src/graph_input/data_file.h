#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/graph_types.h"

namespace loopfinder {

// The whole content of the file, byte for byte, or "not ok" when it cannot be opened or
// read, is a directory, or is not valid UTF-8. Never prints anything.
std::string readFileString(const std::string& file_path);

// Reads the data file into the node list and the main chain. A file that cannot be read
// gives both empty; a number that does not parse is a fatal stop.
std::pair<NodeList, Chain> extractListData(const std::string& file_path);

// The same for a text already in memory. Lines end at '\n' only (a '\r' stays part of its
// line). A line with a ':' is a node line, else one with a ',' is a chain line that replaces
// the chain held so far, else it is ignored.
std::pair<NodeList, Chain> extractListDataFromText(std::string_view text);

// One node line: the id before the first ':', then the comma-separated neighbours up to the
// second ':' or the line's end. What follows a second ':' is never read.
Node extractNodeFromData(std::string_view dataBlob);

// One chain line: comma-separated ids.
Chain extractPathFromData(std::string_view dataBlob);

}  // namespace loopfinder
