#pragma once

// How the commands that take a graph (data, groups) read it: the file, whole, through the
// program's reader, then the reader of its format, picked from --format or else the file's
// extension; the errors on standard error as FILE:LINE:COLUMN: message.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "names/command_line.h"
#include "names/graph_format.h"
#include "names/named_graph.h"

namespace loopfinder::names {

// The graph file and how to read it.
struct GraphSource {
    std::string path;                   // "-" for standard input
    std::optional<GraphFormat> format;  // --format's; else the path's
    GraphReadOptions options;
    // Which of the options the command line gave, for the check that they fit the format.
    bool label_given = false;
    bool columns_given = false;  // --from, --to or --no-header
};

// The options that say how to read a graph, which every command that reads one takes:
// --format WORD, --label[=KEY], --from COLUMN, --to COLUMN, --no-header.
extern const std::span<const CommandOption> kGraphOptions;

// Takes `option` into `source` when it is one of kGraphOptions; whether it was. A value that
// names no format is a usage error, said, and its status in `status`.
bool takeGraphOption(const FoundOption& option, GraphSource& source, std::optional<int>& status);

// The format of `source` once its path is known, and whether its options fit that format (no
// --label for CSV, no --from for DOT, none of them for the plain edge list); a usage error,
// said, when they do not.
std::optional<int> settleGraphFormat(GraphSource& source);

struct ReadGraph {
    NamedGraph graph;
    std::string display_name;  // how messages name the file
};

// The graph of `source`, or nothing once the reason is on standard error. `before_reading`
// sees the file once it is read whole and before it is parsed, and may refuse it (with its
// reason on standard error).
std::optional<ReadGraph> readGraph(const GraphSource& source,
                                   const std::function<bool(const Input&)>& before_reading = {});

}  // namespace loopfinder::names
