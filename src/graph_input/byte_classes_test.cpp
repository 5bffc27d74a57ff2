/*
 * Checks the 64-byte block classifiers, and the word helpers that the portable one is built on.
 * Sample blocks go through a plain byte-by-byte reference, and both the portable form and the form
 * the build selects must give its masks. The helpers are also tested on their own, with each byte
 * value at each place of a word of '5's, so that a wrong mask can be traced to one of them.
 */
#include "graph_input/byte_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace loopfinder {
namespace {

// The classes one byte at a time, as the masks must give them.
BlockClasses classifyEachByte(const char* at) {
    BlockClasses classes;
    for (int k = 0; k < 64; ++k) {
        // Where plain char is signed, a byte from 0x80 up would be negative and miss the non-ASCII
        // test below.
        const auto byte = static_cast<unsigned char>(at[k]);
        // The shift reaches 63, so the one must be 64 bits wide.
        const std::uint64_t bit = std::uint64_t{1} << k;
        classes.feeds |= byte == '\n' ? bit : 0;
        classes.colons |= byte == ':' ? bit : 0;
        classes.commas |= byte == ',' ? bit : 0;
        classes.non_digits |= byte >= '0' && byte <= '9' ? 0 : bit;
        classes.non_ascii |= byte >= 0x80 ? bit : 0;
    }
    return classes;
}

void expectSameClasses(const BlockClasses& found, const BlockClasses& expected, const char* what) {
    EXPECT_EQ(found.feeds, expected.feeds) << what;
    EXPECT_EQ(found.colons, expected.colons) << what;
    EXPECT_EQ(found.commas, expected.commas) << what;
    EXPECT_EQ(found.non_digits, expected.non_digits) << what;
    EXPECT_EQ(found.non_ascii, expected.non_ascii) << what;
}

// Edge cases: every byte value at every place of blocks of four backgrounds (digits, marks, high
// bytes and zeros, so that a carry or a borrow across bytes would show), then random blocks, of
// any bytes and of the bytes of data lines.
std::vector<std::vector<char>> sampleBlocks() {
    std::vector<std::vector<char>> blocks;
    for (const char background : {'5', ',', '\xFF', '\0'}) {
        for (int byte = 0; byte < 256; ++byte) {
            for (int place = 0; place < 64; ++place) {
                std::vector<char> block(64, background);
                block[static_cast<std::size_t>(place)] = static_cast<char>(byte);
                blocks.push_back(block);
            }
        }
    }
    // The fixed seed gives the same blocks on each run, so a failure can be repeated.
    std::mt19937 random(20);
    const char data_bytes[] = "\n:,0123456789/+ \r\x80\xC3\xA9";
    for (int round = 0; round < 2000; ++round) {
        std::vector<char> block(64);
        for (char& byte : block) {
            // Even rounds keep the low byte of a random number; odd ones pick from the list, less
            // its terminating zero.
            byte = round % 2 == 0 ? static_cast<char>(random())
                                  : data_bytes[random() % (sizeof data_bytes - 1)];
        }
        blocks.push_back(block);
    }
    return blocks;
}

TEST(ByteClasses, EachFormClassifiesEveryByteAsItsValueSays) {
    for (const std::vector<char>& block : sampleBlocks()) {
        const BlockClasses expected = classifyEachByte(block.data());
        expectSameClasses(classifyBlockPortable(block.data()), expected, "portable");
        expectSameClasses(classifyBlock(block.data()), expected, "the build's own");
        // EXPECT_EQ does not stop the test, so this ends it at the first bad block instead of
        // reporting thousands.
        if (HasFailure()) {
            return;
        }
    }
}

TEST(ByteClasses, WordFormsMarkTheHighBitOfEachByteOfTheClass) {
    using namespace byte_words;
    for (int byte = 0; byte < 256; ++byte) {
        for (int place = 0; place < 8; ++place) {
            std::uint64_t word = 0x3535353535353535;  // "55555555"
            // Swaps the '5' at `place` for `byte`: for ':' the xor is 0x35 ^ 0x3A = 0x0F, and 0x35
            // ^ 0x0F = 0x3A.
            word ^= (std::uint64_t{0x35} ^ static_cast<std::uint64_t>(byte)) << (8 * place);
            const std::uint64_t high = std::uint64_t{0x80} << (8 * place);
            const bool digit = byte >= '0' && byte <= '9';
            ASSERT_EQ(nonDigitBytes(word ^ kZeroDigits), digit ? 0 : high) << byte;
            ASSERT_EQ(bytesEqualTo(word, ':'), byte == ':' ? high : 0) << byte;
            ASSERT_EQ(nonZeroBytes(word ^ 0x3535353535353535), byte == 0x35 ? 0 : high) << byte;
            // For place 3, bit 31 must come out as bit 3, the value 8.
            ASSERT_EQ(gatherHighBits(high), std::uint64_t{1} << place);
        }
    }
}

}  // namespace
}  // namespace loopfinder
