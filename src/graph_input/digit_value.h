#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/graph_types.h"
#include "common/invariant.h"

// The value of a run of ASCII digits, eight at a time: both readers of the id lists take a
// number's digits as whole words, never a digit at a time, wherever the bytes allow it.

namespace loopfinder {

inline constexpr NodeId kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The eight bytes at `at` as one word. The digit words below want the first byte lowest, which
// is how a little-endian machine loads them; a number of fewer than eight digits is shifted up
// by the bytes it lacks, which drops the bytes after it and leaves zeros, leading zeros, before
// it.
inline std::uint64_t loadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The number that a word of eight digits spells, the first digit in the lowest byte. A digit's
// low four bits are its value, so the bytes may be ASCII digits or digit values alike, and a zero
// byte reads as a leading zero. The digits are masked, then paired, quadrupled and joined in
// three multiplications.
constexpr NodeId eightDigitsValue(std::uint64_t digits) {
    digits = ((digits & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1)) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
    return ((digits & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

// The number of 9 to 16 digits whose first eight are the word `high` and whose last
// `low_length` (1 to 8) are the word `low`, both as eightDigitsValue takes them.
constexpr NodeId sixteenDigitsValue(std::uint64_t high, std::uint64_t low, std::size_t low_length) {
    LOOPFINDER_ASSERT(low_length >= 1 && low_length <= 8);
    return eightDigitsValue(high) * kPowersOfTen[low_length] + eightDigitsValue(low);
}

}  // namespace loopfinder
