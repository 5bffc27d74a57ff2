#pragma once

#include <cstdint>

namespace loopfinder {

// An opaque 8-bit RGB colour.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBackgroundColor{38, 38, 36};
// Edges and node discs of the plain graph.
inline constexpr Color kBaseColor{72, 72, 68};
// Node captions and report lines.
inline constexpr Color kTextColor{250, 249, 245};

}  // namespace loopfinder
