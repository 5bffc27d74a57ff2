/*
 * Checks the bit helpers for single 64-bit words and for arrays of such words against slow models
 * that look at one position at a time. A shift-and-test on one bit supplies the expected answers
 * for single words, both fixed patterns and random ones. Arrays are instead compared with a vector
 * of flags filled from the same list of positions, over every range each small case allows. The
 * tests share no mutable state and can run in any order.
 */
#include "common/bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace loopfinder {
namespace {

// The plain meaning of each helper, bit by bit.
bool isSet(std::uint64_t bits, unsigned position) {
    // The position must stay below 64, since shifting a 64-bit value by 64 or more is undefined.
    return ((bits >> position) & 1) != 0;
}

// Positions come out in ascending order, so the front is the lowest set bit: 0x8000000000000001
// gives 0 and 63. Zero gives an empty list.
std::vector<int> positionsOf(std::uint64_t bits) {
    std::vector<int> positions;
    for (unsigned position = 0; position < 64; ++position) {
        if (isSet(bits, position)) {
            positions.push_back(static_cast<int>(position));
        }
    }
    return positions;
}

std::vector<std::uint64_t> sampleWords() {
    std::vector<std::uint64_t> words = {0,
                                        1,
                                        ~std::uint64_t{0},
                                        std::uint64_t{1} << 63,
                                        0x8000000000000001,
                                        0x5555555555555555,
                                        0xAAAAAAAAAAAAAAAA,
                                        0x00FF00FF00FF00FF};
    // The fixed seed makes each run draw the same words, so a failure can be repeated.
    std::mt19937_64 random(20);
    for (int k = 0; k < 200; ++k) {
        // Sparse and dense words as well as even ones.
        const std::uint64_t a = random();
        const std::uint64_t b = random();
        // On average a & b has a quarter of its bits set and a | b three quarters.
        words.insert(words.end(), {a, a & b, a | b});
    }
    return words;
}

TEST(Bits, CountingAndVisitingAgreeWithTheBitsOneByOne) {
    for (const std::uint64_t word : sampleWords()) {
        const std::vector<int> expected = positionsOf(word);
        EXPECT_EQ(countBits(word), static_cast<int>(expected.size())) << word;
        std::vector<int> visited;
        forEachBit(word, [&visited](int position) { visited.push_back(position); });
        EXPECT_EQ(visited, expected) << word;
        // Zero has no lowest bit, and front() of the empty list would be undefined.
        if (word != 0) {
            EXPECT_EQ(lowestBit(word), expected.front()) << word;
        }
    }
}

TEST(Bits, RangeMasksHoldExactlyTheirPositions) {
    // Both ends run to 64 inclusive, covering empty ranges (from == to) and the full word (0 to
    // 64).
    for (unsigned from = 0; from <= 64; ++from) {
        for (unsigned to = from; to <= 64; ++to) {
            const std::uint64_t mask = bitRange(from, to);
            for (unsigned position = 0; position < 64; ++position) {
                const bool inside = position >= from && position < to;
                ASSERT_EQ(isSet(mask, position), inside) << from << " " << to << " " << position;
                ASSERT_EQ(isSet(bitsBefore(to), position), position < to) << to;
                // bitsFrom is asked only about starts inside the word, while bitsBefore above is
                // also tried at 64.
                if (from < 64) {
                    ASSERT_EQ(isSet(bitsFrom(from), position), position >= from) << from;
                }
            }
        }
    }
}

// A bit array whose set positions are listed, and the same positions as a plain vector of flags.
struct ArrayCase {
    std::size_t positions;
    // Each entry must be below `positions`, because it indexes the flags unchecked.
    std::vector<std::size_t> set;
};

std::vector<ArrayCase> arrayCases() {
    return {
        {1, {}},
        {1, {0}},
        {64, {0, 63}},
        {65, {64}},
        {130, {0, 1, 62, 63, 64, 65, 127, 128, 129}},
        {200, {5, 70, 71, 130, 199}},
        {256, {}},
    };
}

TEST(Bits, ArrayPositionsSplitIntoWordAndBitAndBack) {
    for (const std::size_t position : {0, 1, 63, 64, 65, 127, 128, 1000, 4095}) {
        EXPECT_EQ(wordIndex(position), position / 64) << position;
        EXPECT_EQ(bitIndex(position), position % 64) << position;
        EXPECT_EQ(bitMask(position), std::uint64_t{1} << (position % 64)) << position;
        // Position 1000, for example, is bit 40 of word 15, and 15 * 64 + 40 leads back to 1000.
        EXPECT_EQ(bitPosition(wordIndex(position), bitIndex(position)), position) << position;
    }
    // The word count rounds up: 65 positions need a second word for just one bit.
    EXPECT_EQ(bitWords(0), 0U);
    EXPECT_EQ(bitWords(1), 1U);
    EXPECT_EQ(bitWords(64), 1U);
    EXPECT_EQ(bitWords(65), 2U);
    EXPECT_EQ(bitWords(128), 2U);
}

// Every range [begin, end) of each case: setting, testing, the walk over its words, counting, all
// set and the first set position agree with the flags one by one.
TEST(Bits, ArraysAgreeWithTheirPositionsOneByOne) {
    for (const ArrayCase& array : arrayCases()) {
        std::vector<std::uint64_t> words(bitWords(array.positions), 0);
        std::vector<bool> flags(array.positions, false);
        for (const std::size_t position : array.set) {
            setBit(words.data(), position);
            flags[position] = true;
        }
        for (std::size_t position = 0; position < array.positions; ++position) {
            ASSERT_EQ(testBit(words.data(), position), flags[position]) << position;
        }
        for (std::size_t begin = 0; begin <= array.positions; ++begin) {
            for (std::size_t end = begin; end <= array.positions; ++end) {
                std::size_t count = 0;
                std::size_t first = end;
                // Walking down leaves `first` at the lowest set position, or at `end` if none is
                // set. With 5, 70, 71, 130 and 199 set, the range 60 to 131 gives a count of 3 and
                // a first of 70.
                for (std::size_t position = end; position-- > begin;) {
                    count += flags[position] ? 1 : 0;
                    first = flags[position] ? position : first;
                }
                // The walk's masks cover the range exactly once, word by word in order.
                std::vector<bool> covered(array.positions, false);
                std::size_t last_word = 0;
                bool any_word = false;
                forEachWordOfRange(begin, end, [&](std::size_t word, std::uint64_t mask) {
                    // Consecutive word numbers rule out a word visited twice, which the `covered`
                    // flags alone would not show.
                    EXPECT_TRUE(!any_word || word == last_word + 1);
                    EXPECT_NE(mask, 0U);
                    forEachBit(mask, [&](int bit) {
                        covered[bitPosition(word, static_cast<unsigned>(bit))] = true;
                    });
                    last_word = word;
                    any_word = true;
                    // Returning true keeps the walk going.
                    return true;
                });
                for (std::size_t position = 0; position < array.positions; ++position) {
                    ASSERT_EQ(covered[position], position >= begin && position < end)
                        << begin << " to " << end << ": " << position;
                }
                ASSERT_EQ(countBitsInRange(words.data(), begin, end), count)
                    << begin << " to " << end;
                ASSERT_EQ(firstSetBit(words.data(), begin, end), first) << begin << " to " << end;
                // An empty range counts as all set, since 0 == 0.
                ASSERT_EQ(allBitsSet(words.data(), begin, end), count == end - begin)
                    << begin << " to " << end;
            }
        }
    }
}

TEST(Bits, TheWalkStopsAtTheFirstVisitThatSaysSo) {
    int visits = 0;
    // The range touches words 0 to 4. The first visit returns true (1 < 2) and the second false,
    // so three words are left unvisited.
    const bool finished =
        forEachWordOfRange(10, 300, [&visits](std::size_t, std::uint64_t) { return ++visits < 2; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(visits, 2);
    // An empty range makes no visit, so the walk finishes even with a visitor that always refuses.
    EXPECT_TRUE(forEachWordOfRange(5, 5, [](std::size_t, std::uint64_t) { return false; }));
}

}  // namespace
}  // namespace loopfinder
