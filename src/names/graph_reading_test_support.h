#pragma once

// What the format readers' tests share: a graph as lines to compare, the fixtures, and the
// output of the tools whose reading the readers must match (gvpr, Python's csv, NetworkX).

#include <string>
#include <string_view>
#include <vector>

#include "names/name_syntax.h"
#include "names/named_graph.h"

namespace loopfinder::names {

// Every edge of `graph` as "FROM -> TO", sorted.
std::vector<std::string> edgeLines(const NamedGraph& graph);

// The names of `graph`'s nodes in id order.
std::vector<std::string> nodeNames(const NamedGraph& graph);

// The errors as "f:LINE:COLUMN: message", one a line.
std::string errorLines(const std::vector<SourceError>& errors);

// The fixture's path under src/names/testdata, and its bytes.
std::string fixturePath(std::string_view name);
std::string fixtureText(std::string_view name);

// What `command` prints on standard output, with its lines split; a failure to run it, or a
// non-zero exit, fails the test that called it.
std::vector<std::string> commandLines(const std::string& command);

// `text` in single quotes for the shell.
std::string shellQuoted(std::string_view text);

}  // namespace loopfinder::names
