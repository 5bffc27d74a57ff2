#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/invariant.h"

namespace loopfinder {

// The most places a picture has: every place is the pixel that a point of the circle of
// radius 300 (292.5 pixels once mapped onto the chart) rounds to, and those pixels form a ring
// that steps one pixel across or down at a time, about 8 × 292.5 = 2,340 of them. A bit for
// each pair of places then takes at most 2 MB.
inline constexpr std::size_t kMostPlaces = 4096;

// One bit for each ordered pair of places (a, b), all clear at first.
struct PlacePairs {
    std::size_t places = 0;
    std::vector<std::uint64_t> bits;
};

inline PlacePairs makePlacePairs(std::size_t places) {
    LOOPFINDER_ASSERT(places <= kMostPlaces);
    return PlacePairs{.places = places,
                      .bits = std::vector<std::uint64_t>((places * places + 63) / 64, 0)};
}

inline std::size_t pairBit(const PlacePairs& pairs, std::uint32_t a, std::uint32_t b) {
    LOOPFINDER_ASSERT(a < pairs.places && b < pairs.places);
    return std::size_t{a} * pairs.places + b;
}

inline bool pairSet(const PlacePairs& pairs, std::uint32_t a, std::uint32_t b) {
    const std::size_t bit = pairBit(pairs, a, b);
    return (pairs.bits[bit >> 6] >> (bit & 63) & 1) != 0;
}

inline void setPair(PlacePairs& pairs, std::uint32_t a, std::uint32_t b) {
    const std::size_t bit = pairBit(pairs, a, b);
    pairs.bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

}  // namespace loopfinder
