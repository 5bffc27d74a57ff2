#pragma once

// How the commands that take a graph (data, groups) read it: the file, whole, through the
// program's reader, then the reader of its format; the errors on standard error as
// FILE:LINE:COLUMN: message.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "names/command_line.h"
#include "names/named_graph.h"

namespace loopfinder::names {

// The graph file and how to read it.
struct GraphSource {
    std::string path;  // "-" for standard input
};

// The options that say how to read a graph, which every command that reads one takes.
extern const std::span<const CommandOption> kGraphOptions;

// Takes `option` into `source` when it is one of kGraphOptions; whether it was.
bool takeGraphOption(const FoundOption& option, GraphSource& source);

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
