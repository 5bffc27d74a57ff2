#pragma once

#include <optional>
#include <string>

#include "common/graph_types.h"
#include "report/draw_error.h"

namespace loopfinder {

// Draws the graph, its loops and the loop report of `ListOfPaths` into graph.png in the working
// directory and prints "Graph saved to graph.png". Takes its inputs over and releases them. The
// report is never held whole: each line is written from its loop's view as its band of the
// panel comes up. A report too long for the picture is a fatal stop before graph.png is
// touched; any other failure comes back as a DrawError, after graph.png has been written with
// what was drawn up to the failure.
std::optional<DrawError> draw_image(NodeList node_list, LoopList ListOfPaths);

// The same with the panel showing `text_to_output`, cut into lines by the line rule.
std::optional<DrawError> draw_image(NodeList node_list, LoopList ListOfPaths,
                                    std::string text_to_output);

}  // namespace loopfinder
