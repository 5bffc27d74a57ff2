#include "common/mapped_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace loopfinder {
namespace {

bool allZero(const char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
        if (bytes[k] != 0) {
            return false;
        }
    }
    return true;
}

// Each byte its own value, so that a byte moved to the wrong place shows.
void fill(char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
        bytes[k] = static_cast<char>(k * 131 % 251 + 1);
    }
}

bool filled(const char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
        if (bytes[k] != static_cast<char>(k * 131 % 251 + 1)) {
            return false;
        }
    }
    return true;
}

TEST(MappedPages, GivesZeroedMemoryLargeOnAHugePageBoundary) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{5000}, kLargeMapping - 1,
                                   kLargeMapping, 3 * kHugePageSize + 12345}) {
        SCOPED_TRACE(size);
        char* const pages = mapPages(size);
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(allZero(pages, size));
        if (size >= kLargeMapping) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % kHugePageSize, 0u);
        }
        fill(pages, size);
        EXPECT_TRUE(filled(pages, size));
        unmapPages(pages, size);
    }
}

// Growing keeps every byte where it was and adds zeros, whether the pages stay small, become
// large or were large already, their end on a huge-page boundary or not; growing to less
// changes nothing.
TEST(MappedPages, MovingKeepsTheBytesAndAddsZeros) {
    const std::size_t steps[][2] = {{100, 9000},
                                    {9000, kLargeMapping + 1},
                                    {kLargeMapping + 1, 5 * kHugePageSize},
                                    {2 * kHugePageSize + kHugePageSize / 4, 3 * kHugePageSize},
                                    {5 * kHugePageSize / 2 + 4096, 11 * kHugePageSize / 2},
                                    {5 * kHugePageSize, 5 * kHugePageSize - 7}};
    for (const bool reserve_only : {false, true}) {
        for (const auto& [from, to] : steps) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            char* const pages = mapPages(from, reserve_only);
            ASSERT_NE(pages, nullptr);
            fill(pages, from);
            char* const moved = movePages(pages, from, to, reserve_only);
            ASSERT_NE(moved, nullptr);
            EXPECT_TRUE(filled(moved, std::min(from, to)));
            if (to > from) {
                EXPECT_TRUE(allZero(moved + from, to - from));
                if (to >= kLargeMapping) {
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(moved) % kHugePageSize, 0u);
                }
            } else {
                EXPECT_EQ(moved, pages);
            }
            unmapPages(moved, std::max(from, to));
        }
    }
}

// More than any address space holds is refused, and the pages being grown stay as they were.
TEST(MappedPages, ARefusalLeavesThePagesAsTheyWere) {
    constexpr std::size_t kTooMuch = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(mapPages(kTooMuch), nullptr);
    EXPECT_EQ(mapPages(std::numeric_limits<std::size_t>::max()), nullptr);
    char* const pages = mapPages(4096);
    ASSERT_NE(pages, nullptr);
    fill(pages, 4096);
    EXPECT_EQ(movePages(pages, 4096, kTooMuch), nullptr);
    EXPECT_TRUE(filled(pages, 4096));
    unmapPages(pages, 4096);
}

}  // namespace
}  // namespace loopfinder
