#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/bits.h"
#include "common/invariant.h"
#include "report/layout/node_layout.h"

namespace loopfinder {

// A bit for each pair of places takes at most 2 MB: a picture has at most kMostPlaces places.

// One bit for each ordered pair of places (a, b), all clear at first.
struct PlacePairs {
    std::size_t places = 0;
    std::vector<std::uint64_t> bits;
};

inline PlacePairs makePlacePairs(std::size_t places) {
    LOOPFINDER_ASSERT(places <= kMostPlaces);
    return PlacePairs{.places = places,
                      .bits = std::vector<std::uint64_t>(bitWords(places * places), 0)};
}

inline std::size_t pairBit(const PlacePairs& pairs, std::uint32_t a, std::uint32_t b) {
    LOOPFINDER_ASSERT(a < pairs.places && b < pairs.places);
    return std::size_t{a} * pairs.places + b;
}

inline bool pairSet(const PlacePairs& pairs, std::uint32_t a, std::uint32_t b) {
    return testBit(pairs.bits.data(), pairBit(pairs, a, b));
}

inline void setPair(PlacePairs& pairs, std::uint32_t a, std::uint32_t b) {
    setBit(pairs.bits.data(), pairBit(pairs, a, b));
}

}  // namespace loopfinder
