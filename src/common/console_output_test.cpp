#include "common/console_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stdout_capture.h"

namespace loopfinder {
namespace {

std::string pattern(std::size_t size, char first) {
    std::string text(size, ' ');
    for (std::size_t k = 0; k < size; ++k) {
        text[k] = static_cast<char>(first + k % 23);
    }
    if (size > 0) {
        text.back() = '\n';
    }
    return text;
}

// Pieces smaller than, equal to and larger than the buffer, around its edges, come out whole
// and in order.
TEST(ConsoleOutput, KeepsEveryByteInOrderAcrossBufferBoundaries) {
    const std::vector<std::size_t> sizes = {0,       1,
                                            4095,    4096,
                                            4097,    (1 << 20) - 5,
                                            1 << 20, (1 << 20) + 7,
                                            3,       (3 << 20) + 1,
                                            17,      (1 << 20) - 17};
    std::string expected;
    const std::string printed = captureStdout([&] {
        char first = 'A';
        for (std::size_t size : sizes) {
            const std::string piece = pattern(size, first++);
            expected += piece;
            printStdout(piece);
        }
    });
    ASSERT_EQ(printed.size(), expected.size());
    EXPECT_TRUE(printed == expected);
}

}  // namespace
}  // namespace loopfinder
