#pragma once

// Open addressing with linear probing over 64-bit keys, for the tables that must answer
// millions of look-ups without an allocation per entry. The keys lie in one flat array of a
// power of two slots, at most half of them taken, so that a probe soon meets a free slot. What a
// free slot looks like is the caller's: a table with a key that can never occur marks free slots
// with it, a table whose every key is possible marks them in an array of values beside the keys.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/invariant.h"

namespace loopfinder {

// The number of slots for up to `entries` keys: a power of two, at least twice `entries`.
inline std::size_t openAddressSlots(std::size_t entries) {
    return std::bit_ceil(2 * entries);
}

// Fibonacci hashing: the product with 2^64 divided by the golden ratio spreads keys that differ
// in a few low bits over its higher bits. Each table picks the bits that suit its keys and its
// pattern of look-ups.
inline std::uint64_t fibonacciHash(std::uint64_t key) {
    return key * 0x9E3779B97F4A7C15ull;
}

// The slot that holds `key`, or else the free slot where the probe for it stops, so that one
// probe serves both the look-up and the insertion. The probe starts at `slot`; `keys` has
// mask + 1 slots, some of them free.
template <typename IsFree>
std::size_t probeSlot(const std::uint64_t* keys, std::size_t mask, std::size_t slot,
                      std::uint64_t key, IsFree is_free) {
    for (std::size_t probed = 1;; ++probed, slot = (slot + 1) & mask) {
        if (is_free(slot) || keys[slot] == key) {
            return slot;
        }
        // At most half the slots are taken, so a probe meets a free one long before it has gone
        // round the table; a full table would make it loop for ever.
        LOOPFINDER_ASSERT(probed <= mask);
    }
}

}  // namespace loopfinder
