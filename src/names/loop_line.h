#pragma once

// A line of a run's list of loops, " • Loop (1, 2, 3, 1) is a cycle", read back into its ids.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "names/name_syntax.h"

namespace loopfinder::names {

struct LoopLine {
    bool is_loop = false;  // whether the line is one of the list of loops
    std::optional<SourceError> error;
};

// Reads `line` (without its line feed), line `line_number` of a run's standard output: a line
// of the list of loops gives its ids, the closing one included, in `ids`; any other line is no
// loop. A loop line whose ids do not read is an error at its place.
LoopLine readLoopLine(std::string_view line, std::size_t line_number,
                      std::vector<std::uint64_t>& ids);

}  // namespace loopfinder::names
