#pragma once

#include <cstdint>
#include <unordered_map>

#include "common/graph_types.h"
#include "report/raster/color.h"

namespace loopfinder {

// A place in the chart's logical plane: both axes run from 0 to 800, y grows upward.
struct LogicalPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// Where each node id is drawn. An id without an entry has no place and is skipped by every pass.
using NodePositions = std::unordered_map<NodeId, LogicalPoint>;

// Places the nodes at equal steps counter-clockwise on the circle of radius 300 about (400, 400),
// starting at its rightmost point, by their position in the list. A repeated id ends up where
// its last record lies.
NodePositions layOutNodes(const NodeList& node_list);

// The colour of loop `current_index` among loops 0..max_index: a ramp between its two ends.
Color get_color(std::uint32_t max_index, std::uint32_t current_index);

}  // namespace loopfinder
