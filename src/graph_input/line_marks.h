#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/bits.h"
#include "common/invariant.h"

namespace loopfinder {

// Where the bytes that give a data text its shape lie in a window of it: bit k of word k / 64
// is set when byte k is a line feed, a colon or a comma, as the block classifier finds them.
struct LineMarks {
    std::vector<std::uint64_t> feeds;
    std::vector<std::uint64_t> colons;
    std::vector<std::uint64_t> commas;
};

// Marks the bytes of `window`, reusing the storage of `marks`. Bits past its end are clear.
void markWindow(std::string_view window, LineMarks& marks);

// The first marked position from `from` on and before `limit`, else `limit`. `limit` is at
// most the size of the window marked.
inline std::size_t nextMark(const std::vector<std::uint64_t>& marks, std::size_t from,
                            std::size_t limit) {
    LOOPFINDER_ASSERT(limit <= marks.size() * 64);
    if (from >= limit) {
        return limit;
    }
    std::size_t word = from / 64;
    std::uint64_t bits = marks[word] & bitsFrom(from % 64);
    while (bits == 0) {
        ++word;
        if (word * 64 >= limit) {
            return limit;
        }
        bits = marks[word];
    }
    const std::size_t found = word * 64 + lowestBitOffset(bits);
    return found < limit ? found : limit;
}

// How many positions from `from` on and before `limit` are marked.
inline std::size_t countMarks(const std::uint64_t* marks, std::size_t from, std::size_t limit) {
    if (from >= limit) {
        return 0;
    }
    const std::size_t first_word = from / 64;
    const std::size_t last_word = (limit - 1) / 64;
    std::size_t count = 0;
    for (std::size_t word = first_word; word <= last_word; ++word) {
        std::uint64_t bits = marks[word];
        if (word == first_word) {
            bits &= bitsFrom(from % 64);
        }
        if (word == last_word) {
            bits &= bitsBefore((limit - 1) % 64 + 1);
        }
        count += static_cast<unsigned>(countBits(bits));
    }
    return count;
}

}  // namespace loopfinder
