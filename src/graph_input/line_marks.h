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
    return firstSetBit(marks.data(), from, limit);
}

}  // namespace loopfinder
