#pragma once

// The graph formats that loopfinder-names reads, how a file's format is told, what each
// reader's options are, and what every reader asks of a node's name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_syntax.h"

namespace loopfinder::names {

struct NamedGraph;

enum class GraphFormat { edges, dot, csv, tsv, graphml };

// The format that a file's name tells: ".dot" and ".gv" are DOT, ".csv" CSV, ".tsv" TSV,
// ".graphml" GraphML, in any case; any other name (standard input's "-" too) is the plain edge
// list.
GraphFormat formatOfPath(std::string_view path);

// The format that a --format word names ("edges", "dot", "csv", "tsv", "graphml"; "gv" for
// DOT), or nothing for any other word.
std::optional<GraphFormat> formatNamed(std::string_view word);

// The format's --format word, for messages.
std::string_view formatWord(GraphFormat format);

// DOT: node names are the DOT node names, or with `label_attribute` set, that attribute's
// value where a node has one ("label": the text Graphviz shows, CMake's target names).
struct DotOptions {
    std::string label_attribute;  // empty: the DOT node names
};

// CSV and TSV: a header row unless `header` is false; the edge goes from column `from` to
// column `to`, each a number from 1 (a word of digits) or else a header name, as the header
// writes it (empty: the first and the second column).
struct CsvOptions {
    char separator = ',';  // '\t' for TSV
    bool header = true;
    std::string from;
    std::string to;
};

// GraphML: node names are the node ids, or with `label_key` set, the node's data of that key
// (a <key for="node"> whose id or attr.name it is) where the node has it.
struct GraphmlOptions {
    std::string label_key;  // empty: the node ids
};

// The options of every format at once, as the command line gives them.
struct GraphReadOptions {
    std::string label;  // DOT's label attribute or GraphML's data key; empty: none
    bool header = true;
    std::string from;
    std::string to;
};

// Reads `text` in `format` (not the plain edge list, which has its own reader) into `graph`,
// with the options that apply to that format; the errors, at their places, in file order.
std::vector<SourceError> readGraphIn(GraphFormat format, std::string_view text,
                                     const GraphReadOptions& options, NamedGraph& graph);

// Why `name` cannot be a node's name, or nothing when it can: it must not be empty, must be
// UTF-8, and must not hold a line break, since names.txt keeps one name a line.
std::optional<std::string> nameProblem(std::string_view name);

}  // namespace loopfinder::names
