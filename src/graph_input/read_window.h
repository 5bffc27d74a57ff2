#pragma once

#include <cstddef>
#include <string_view>

#include "common/invariant.h"

namespace loopfinder {

// The lines a reader works on and how far past them their buffer may be loaded: the readers load
// whole words, and near the end of the lines a word may reach past them, into bytes that belong
// to the buffer (the next lines, or the part of a read not yet cut into lines) but never count.
// Every reader of the lines takes this one value rather than the lines and their buffer's end
// apart.
struct ReadWindow {
    std::string_view lines;
    const char* readable_end = nullptr;

    ReadWindow(std::string_view lines, const char* readable_end)
        : lines(lines), readable_end(readable_end) {
        LOOPFINDER_ASSERT(lines.data() + lines.size() <= readable_end);
    }

    // Lines whose buffer ends with them.
    explicit ReadWindow(std::string_view lines) : ReadWindow(lines, lines.data() + lines.size()) {}

    std::size_t size() const { return lines.size(); }
    const char* at(std::size_t offset) const { return lines.data() + offset; }
    // How many bytes may be loaded from `offset` on.
    std::size_t readableFrom(std::size_t offset) const {
        return static_cast<std::size_t>(readable_end - at(offset));
    }

    // The lines [from, from + count), in the same buffer.
    ReadWindow part(std::size_t from, std::size_t count = std::string_view::npos) const {
        return {lines.substr(from, count), readable_end};
    }
};

}  // namespace loopfinder
