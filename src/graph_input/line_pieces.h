#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "graph_input/utf8_check.h"

namespace loopfinder {

// Reads a text in pieces into one buffer and hands each run of whole lines to `take_lines`
// while it is still in the cache; only an unfinished line is carried over to the next piece.
// A line feed is never part of a multi-byte sequence, so a text is valid UTF-8 exactly when
// each of its runs of whole lines is, and each run is checked before it is handed over.
//
// `read(into, room)` gives the number of bytes it put at `into`, 0 at the end, or a negative
// number when the text cannot be read. `take_lines(lines, readable_end)` gets a run that ends
// where a line ends (without its line feed; the last run ends at the end of the text, and may
// be empty); bytes after it up to `readable_end` may be loaded but never count. Gives false,
// and stops at once, when a read fails or a run is not valid UTF-8.
template <typename Read, typename TakeLines>
bool readLinesInPieces(Read&& read, std::size_t piece_size, TakeLines&& take_lines) {
    std::vector<char> buffer(std::max<std::size_t>(piece_size, 1));
    std::size_t held = 0;  // bytes of an unfinished line at the front of the buffer
    for (;;) {
        if (held == buffer.size()) {
            buffer.resize(buffer.size() * 2);  // a line longer than the buffer
        }
        const std::ptrdiff_t got = read(buffer.data() + held, buffer.size() - held);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            const std::string_view last_line(buffer.data(), held);
            if (!isValidUtf8(last_line)) {
                return false;
            }
            take_lines(last_line, last_line.data() + last_line.size());
            return true;
        }
        const std::size_t filled = held + static_cast<std::size_t>(got);
        const void* const feed = ::memrchr(buffer.data() + held, '\n', filled - held);
        held = filled;
        if (feed == nullptr) {
            continue;
        }
        const auto whole = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer.data());
        const std::string_view lines(buffer.data(), whole);
        if (!isValidUtf8(lines)) {
            return false;
        }
        take_lines(lines, buffer.data() + filled);
        held = filled - (whole + 1);
        std::memmove(buffer.data(), buffer.data() + whole + 1, held);
    }
}

}  // namespace loopfinder
