#pragma once

#include <cstdint>

namespace loopfinder {

// A pixel of the picture: x to the right, y downward, from the top-left corner.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

}  // namespace loopfinder
