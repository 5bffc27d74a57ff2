#include "report/layout/node_layout.h"

#include <cmath>

namespace loopfinder {

NodePositions layOutNodes(const NodeList& node_list) {
    constexpr double radius = 300.0;
    constexpr double center_x = 400.0;
    constexpr double center_y = 400.0;
    constexpr double two_pi = 6.283185307179586;

    NodePositions node_positions;
    node_positions.ids = makeIdIndex(node_list);
    node_positions.points.resize(node_positions.ids.count);
    const auto node_count = static_cast<double>(node_list.size());
    for (std::size_t i = 0; i < node_list.size(); ++i) {
        // Each operation is rounded on its own (the build forbids fused multiply-adds), so the
        // places do not depend on the compiler's choices.
        const double angle = (static_cast<double>(i) * two_pi) / node_count;
        const double x = std::cos(angle) * radius + center_x;
        const double y = std::sin(angle) * radius + center_y;
        node_positions.points[findId(node_positions.ids, node_list[i].id)] = LogicalPoint{x, y};
    }
    return node_positions;
}

namespace {

std::uint8_t clampToByte(double value) {
    if (!(value >= 0.0)) {  // also catches NaN
        return 0;
    }
    return value >= 255.0 ? 255 : static_cast<std::uint8_t>(value);
}

}  // namespace

Color get_color(std::uint32_t max_index, std::uint32_t current_index) {
    constexpr Color max_color{217, 119, 87};
    constexpr Color min_color{217, 119, 87};
    if (max_index == 0) {
        return min_color;
    }
    const double t = static_cast<double>(current_index) / static_cast<double>(max_index);
    const auto ramp = [t](std::uint8_t low, std::uint8_t high) {
        const double low_value = low;
        const double high_value = high;
        return clampToByte(std::round(low_value + t * (high_value - low_value)));
    };
    return Color{ramp(min_color.red, max_color.red), ramp(min_color.green, max_color.green),
                 ramp(min_color.blue, max_color.blue)};
}

}  // namespace loopfinder
