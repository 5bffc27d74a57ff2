#pragma once

#include <cstdint>
#include <vector>

#include "common/graph_types.h"
#include "report/layout/id_index.h"
#include "report/raster/color.h"

namespace loopfinder {

// A place in the chart's logical plane: both axes run from 0 to 800, y grows upward.
struct LogicalPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// Where each node id is drawn: points[findId(ids, id)]. An id the list does not hold has no
// place and is skipped by every pass.
struct NodePositions {
    IdIndex ids;
    std::vector<LogicalPoint> points;
};

// The place of an id, or null when it has none.
inline const LogicalPoint* findPosition(const NodePositions& positions, NodeId id) {
    const std::uint32_t number = findId(positions.ids, id);
    return number == kNoIndex ? nullptr : &positions.points[number];
}

// Places the nodes at equal steps counter-clockwise on the circle of radius 300 about (400, 400),
// starting at its rightmost point, by their position in the list. A repeated id ends up where
// its last record lies.
NodePositions layOutNodes(const NodeList& node_list);

// The colour of loop `current_index` among loops 0..max_index: a ramp between its two ends.
Color get_color(std::uint32_t max_index, std::uint32_t current_index);

}  // namespace loopfinder
