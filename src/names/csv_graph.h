#pragma once

// Reading a graph from CSV or TSV, one edge a row, as RFC 4180 writes them and Python's csv
// module reads them: fields separated by commas (tabs for TSV); a field in double quotes may
// hold the separator, line breaks and doubled quotes; a quote inside an unquoted field is a
// quote. Lines end with a line feed, or a carriage return and a line feed; empty lines are
// skipped, and so is a UTF-8 byte-order mark at the start. Columns other than the edge's two
// are read over and never checked.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "names/graph_format.h"
#include "names/name_syntax.h"

namespace loopfinder::names {

struct NamedGraph;

// Adds each row's edge to `graph`, numbering names in order of first appearance, with the row's
// first line as the edge's line. The errors, at most about a hundred, in file order: a row too
// short for the edge's columns, a name that cannot be one (empty, not UTF-8, holding a line
// break), text after a field's closing quote, a lone carriage return, a quote never closed (at
// its opening, and the end of the reading), a column the header does not name. Once there is
// an error, no more edges are added.
std::vector<SourceError> readCsvGraph(std::string_view text, const CsvOptions& options,
                                      NamedGraph& graph);

// Takes one row's edge: its two names (valid only during the call) and the row's first line.
using CsvEdgeTaker = std::function<void(std::string_view, std::string_view, std::size_t)>;

// The reading itself, as readCsvGraph reads, each edge handed to `take_edge` rather than added
// to a graph: the reader's own speed is measured through it.
std::vector<SourceError> forEachCsvEdge(std::string_view text, const CsvOptions& options,
                                        const CsvEdgeTaker& take_edge);

}  // namespace loopfinder::names
