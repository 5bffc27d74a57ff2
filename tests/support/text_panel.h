#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/graph_types.h"
#include "report/draw_error.h"

namespace loopfinder {

// The lines of a report as the picture shows them: cut at each line feed, a carriage return
// right before one dropped with it; a final line feed starts no further line, and an empty text
// has none.
std::vector<std::string_view> splitReportLines(std::string_view text);

// draw_image with the panel showing `text_to_output`, cut into lines by the line rule.
std::optional<DrawError> draw_image(NodeList node_list, LoopList ListOfPaths,
                                    std::string text_to_output);

}  // namespace loopfinder
