#include "common/bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace loopfinder {
namespace {

// The plain meaning of each helper, bit by bit.
bool isSet(std::uint64_t bits, unsigned position) {
    return ((bits >> position) & 1) != 0;
}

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
    std::mt19937_64 random(20);
    for (int k = 0; k < 200; ++k) {
        // Sparse and dense words as well as even ones.
        const std::uint64_t a = random();
        const std::uint64_t b = random();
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
        if (word != 0) {
            EXPECT_EQ(lowestBit(word), expected.front()) << word;
        }
    }
}

TEST(Bits, RangeMasksHoldExactlyTheirPositions) {
    for (unsigned from = 0; from <= 64; ++from) {
        for (unsigned to = from; to <= 64; ++to) {
            const std::uint64_t mask = bitRange(from, to);
            for (unsigned position = 0; position < 64; ++position) {
                const bool inside = position >= from && position < to;
                ASSERT_EQ(isSet(mask, position), inside) << from << " " << to << " " << position;
                ASSERT_EQ(isSet(bitsBefore(to), position), position < to) << to;
                if (from < 64) {
                    ASSERT_EQ(isSet(bitsFrom(from), position), position >= from) << from;
                }
            }
        }
    }
}

}  // namespace
}  // namespace loopfinder
