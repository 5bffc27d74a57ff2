#include "report/layout/chart_mapping.h"

#include <cmath>
#include <limits>

namespace loopfinder {

namespace {

std::int64_t saturatingFloor(double value) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // Every place on the circle lands here: for a value from 0 up to the largest 32-bit count,
    // the conversion, which rounds towards zero, is the floor, without the several
    // instructions floor takes where the processor has no rounding instruction.
    if (value >= 0.0 && value < static_cast<double>(high)) {
        return static_cast<std::int64_t>(value);
    }
    const double floored = std::floor(value);
    if (std::isnan(floored)) {
        return 0;
    }
    if (floored <= low) {
        return low;
    }
    return floored >= high ? high : static_cast<std::int64_t>(floored);
}

std::int32_t saturate(std::int64_t value) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}

}  // namespace

PixelPoint chartPixel(LogicalPoint point) {
    const std::int64_t column = saturatingFloor(779.0 * (point.x / 800.0) + 0.001);
    const std::int64_t row = saturatingFloor(779.0 * (point.y / 800.0) + 0.001);
    return PixelPoint{saturate(10 + column), saturate(789 - row)};
}

}  // namespace loopfinder
