/*
 * Checks the word-wise digit readers against known values: each case is padded, optionally turned
 * into digit values, then loaded, shifted and evaluated by the function for its length.
 */
#include "graph_input/digit_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace loopfinder {
namespace {

// Both word forms, ASCII digits and digit values, with the missing digits as zero bytes, against
// the value written down.
TEST(DigitValue, WordsOfDigitsSpellTheirNumbers) {
    if constexpr (std::endian::native != std::endian::little) {
        GTEST_SKIP() << "the digit words are loaded as a little-endian machine loads them";
    }
    const struct {
        std::string digits;
        NodeId value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"00000000", 0},
        {"10", 10},
        {"12345678", 12345678},
        {"99999999", 99999999},
        {"000000001", 1},
        {"123456789", 123456789},
        {"9999999999999999", 9999999999999999},
        {"1000000000000000", 1000000000000000},
        {"0123456789012345", 123456789012345},
    };
    for (const auto& [digits, value] : cases) {
        // The padding keeps each eight-byte load inside the string, and as the low four bits of
        // 'x' are 8, a shift that left any of it would change the value.
        const std::string padded = digits + std::string(16, 'x');
        for (const bool as_values : {false, true}) {
            std::string bytes = padded;
            if (as_values) {
                for (std::size_t k = 0; k < digits.size(); ++k) {
                    bytes[k] = static_cast<char>(bytes[k] - '0');
                }
            }
            NodeId found;
            if (digits.size() <= 8) {
                // One digit is shifted by 56 bits into the highest byte, the last digit's place;
                // eight are not shifted. An empty case would shift by 64, which is undefined.
                found = eightDigitsValue(loadWord(bytes.data()) << (8 * (8 - digits.size())));
            } else {
                const std::size_t low_length = digits.size() - 8;
                // Only the second word can be short: "123456789" has low_length 1 and gives
                // 12345678 * 10 + 9.
                found = sixteenDigitsValue(loadWord(bytes.data()),
                                           loadWord(bytes.data() + 8) << (8 * (8 - low_length)),
                                           low_length);
            }
            EXPECT_EQ(found, value) << digits << (as_values ? " as values" : "");
        }
    }
}

}  // namespace
}  // namespace loopfinder
