#pragma once

// The program's list of loops with names in place of ids: each line
// " • Loop (1, 2, 3, 1) is a cycle" of a run's standard output becomes "a -> b -> c -> a",
// names written as an edge list writes them, so that the result reads back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "names/name_syntax.h"

namespace loopfinder::names {

// The heading above the list of loops in a run's standard output.
inline constexpr std::string_view kLoopListHeading = "List of loops:";

struct NamedLoop {
    std::string text;  // the loop with names; empty on an error
    std::optional<SourceError> error;
};

// The loop of `line` with names, or nothing when `line` is no line of the list of loops.
std::optional<NamedLoop> namedLoop(std::string_view line, std::size_t line_number,
                                   const std::map<std::uint64_t, std::string>& names);

}  // namespace loopfinder::names
