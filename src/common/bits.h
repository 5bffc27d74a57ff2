#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/invariant.h"

// Small tools for 64-bit words used as sets of positions: bit k stands for position k.

namespace loopfinder {

// Number of set bits, as one instruction where the target has one. Elsewhere std::popcount
// becomes a call into the compiler's support library (__popcountdi2), which costs more than
// these few operations.
inline int countBits(std::uint64_t bits) {
#if defined(__POPCNT__) || defined(__aarch64__)
    return std::popcount(bits);
#else
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((bits * 0x0101010101010101) >> 56);
#endif
}

// The positions from `from` on: bits [from, 64). `from` is below 64.
constexpr std::uint64_t bitsFrom(unsigned from) {
    LOOPFINDER_ASSERT(from < 64);
    return ~std::uint64_t{0} << from;
}

// The positions before `to`: bits [0, to). `to` is at most 64.
constexpr std::uint64_t bitsBefore(unsigned to) {
    LOOPFINDER_ASSERT(to <= 64);
    return to == 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << to);
}

// The positions [from, to). `from` is at most `to`, `to` at most 64.
constexpr std::uint64_t bitRange(unsigned from, unsigned to) {
    LOOPFINDER_ASSERT(from <= to);
    return from == 64 ? 0 : bitsFrom(from) & bitsBefore(to);
}

// The lowest set position of `bits`, which must not be empty.
inline int lowestBit(std::uint64_t bits) {
    LOOPFINDER_ASSERT(bits != 0);
    return std::countr_zero(bits);
}

// The same as an offset into memory: unsigned and as wide as a pointer, so that adding it to
// one needs no sign extension.
inline std::size_t lowestBitOffset(std::uint64_t bits) {
    return static_cast<unsigned>(lowestBit(bits));
}

// Removes the lowest set position of `bits`, which must not be empty, and returns it.
inline int popLowestBit(std::uint64_t& bits) {
    const int position = lowestBit(bits);
    bits &= bits - 1;
    return position;
}

// Calls `visit(position)` for each set position of `bits`, lowest first.
template <typename Visit>
inline void forEachBit(std::uint64_t bits, Visit&& visit) {
    while (bits != 0) {
        visit(popLowestBit(bits));
    }
}

// Bit arrays: position k of an array of 64-bit words is bit k % 64 of word k / 64. Positions are
// unsigned, so that these are shifts and masks; a caller with a signed position has already
// clipped it to the array.

// The word that holds position k.
constexpr std::size_t wordIndex(std::size_t position) {
    return position / 64;
}

// Position k's place within its word.
constexpr unsigned bitIndex(std::size_t position) {
    return static_cast<unsigned>(position % 64);
}

// Position k's bit, alone in its word.
constexpr std::uint64_t bitMask(std::size_t position) {
    return std::uint64_t{1} << bitIndex(position);
}

// The position of place `bit` of word `word`: the inverse of wordIndex and bitIndex.
constexpr std::size_t bitPosition(std::size_t word, unsigned bit) {
    LOOPFINDER_ASSERT(bit < 64);
    return word * 64 + bit;
}

// The number of words that hold `positions` positions.
constexpr std::size_t bitWords(std::size_t positions) {
    return wordIndex(positions) + (bitIndex(positions) != 0 ? 1 : 0);
}

inline bool testBit(const std::uint64_t* words, std::size_t position) {
    return (words[wordIndex(position)] & bitMask(position)) != 0;
}

inline void setBit(std::uint64_t* words, std::size_t position) {
    words[wordIndex(position)] |= bitMask(position);
}

// The walk over positions [begin, end) of a bit array: calls visit(word, mask) for each word the
// range touches, first to last, with the mask of the range's positions within that word, until a
// visit returns false; whether none did.
template <typename Visit>
inline bool forEachWordOfRange(std::size_t begin, std::size_t end, Visit&& visit) {
    while (begin < end) {
        const unsigned bit = bitIndex(begin);
        const auto count = static_cast<unsigned>(std::min<std::size_t>(64 - bit, end - begin));
        if (!visit(wordIndex(begin), bitRange(bit, bit + count))) {
            return false;
        }
        begin += count;
    }
    return true;
}

// Whether positions [begin, end) of `words` are all set.
inline bool allBitsSet(const std::uint64_t* words, std::size_t begin, std::size_t end) {
    return forEachWordOfRange(begin, end, [words](std::size_t word, std::uint64_t mask) {
        return (words[word] & mask) == mask;
    });
}

// How many of positions [begin, end) of `words` are set.
inline std::size_t countBitsInRange(const std::uint64_t* words, std::size_t begin,
                                    std::size_t end) {
    std::size_t count = 0;
    forEachWordOfRange(begin, end, [words, &count](std::size_t word, std::uint64_t mask) {
        count += static_cast<unsigned>(countBits(words[word] & mask));
        return true;
    });
    return count;
}

// The first set position of [begin, end) of `words`, else `end`.
inline std::size_t firstSetBit(const std::uint64_t* words, std::size_t begin, std::size_t end) {
    std::size_t found = end;
    forEachWordOfRange(begin, end, [words, &found](std::size_t word, std::uint64_t mask) {
        const std::uint64_t bits = words[word] & mask;
        if (bits == 0) {
            return true;
        }
        found = bitPosition(word, static_cast<unsigned>(lowestBit(bits)));
        return false;
    });
    return found;
}

}  // namespace loopfinder
