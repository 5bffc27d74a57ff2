#pragma once

#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "common/graph_types.h"
#include "graph_input/data_faults.h"

namespace loopfinder {

// What a data text yields: its node list and main chain, and the first number that does not
// parse, if any, with its place; nothing after that number is read. A text that cannot be read
// to its end, or that is not UTF-8, yields empty lists and tells why instead.
struct DataFileLists {
    NodeList nodes;
    Chain chain;
    std::optional<NumberFailure> failure;
    std::optional<UnreadableData> unreadable;
};

// Reads the data file into the node list and the main chain. A file that cannot be read, or
// that is not valid UTF-8, gives both empty, after a one-line warning on standard error; a
// number that does not parse is a fatal stop, whose last line names the number's line and
// column in the file. The file is read a piece at a time and never held whole, its lines parsed
// as they come in; a bad number stops the run only once the rest of the file has been read and
// found to be UTF-8. Only then is the file read again, up to the fault, to count its line.
std::pair<NodeList, Chain> extractListData(const std::string& file_path);

// The reading of extractListData, with the file's bytes handed over in pieces of at most
// `piece_size` bytes: a file that is not valid UTF-8 gives empty lists and no failure, with the
// place of its first bad byte. However the bytes come in, the result is the same.
DataFileLists readDataPieces(std::string_view bytes, std::size_t piece_size);

// The parse of extractListData, for a text already in memory and known to be valid UTF-8. A bad
// number stops the run as there, but without the last line: there is no file to point into.
// Lines end at '\n' only (a '\r' stays part of its line). A line with a ':' is a node line,
// else one with a ',' is a chain line that replaces the chain held so far, else it is ignored.
std::pair<NodeList, Chain> extractListDataFromText(std::string_view text);

// One node line: the id before the first ':', then the comma-separated neighbours up to the
// second ':' or the line's end. What follows a second ':' is never read.
Node extractNodeFromData(std::string_view dataBlob);

// One chain line: comma-separated ids.
Chain extractPathFromData(std::string_view dataBlob);

}  // namespace loopfinder
