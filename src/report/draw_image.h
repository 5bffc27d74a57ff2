#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The lines of the report panel, each written when its band comes up: line k, without its line
// feed, into the scratch text or anywhere that lives as long as the panel.
struct ReportPanel {
    std::size_t line_count = 0;
    std::function<std::string_view(std::size_t, std::string&)> line;
};

// draw_image with the panel showing `panel`'s lines.
std::optional<DrawError> drawPicture(NodeList node_list, const LoopList& ListOfPaths,
                                     const ReportPanel& panel);

}  // namespace loopfinder
