#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "graph_input/data_faults.h"
#include "graph_input/read_window.h"
#include "graph_input/utf8_check.h"

namespace loopfinder {

// The first byte that is not UTF-8 in `lines`, a run of whole lines `offset` bytes into a text.
inline UnreadableData notUtf8(std::string_view lines, std::size_t offset) {
    const std::size_t bad = firstInvalidUtf8Byte(lines);
    // The run starts a line, so without a line feed before the byte its line starts the run
    // (npos + 1 is 0).
    const std::size_t line_start = bad == 0 ? 0 : lines.rfind('\n', bad - 1) + 1;
    const std::size_t column = countUtf8Characters(lines.substr(line_start, bad - line_start)) + 1;
    return {0, {offset + bad, 0, column}, static_cast<unsigned char>(lines[bad])};
}

// The buffer of readLinesInPieces. It grows with realloc, which moves a big block by remapping its
// pages rather than copying them: growing never holds the old and the new block at once, which
// under an address-space limit decides whether a long line fits, and new room is not zero-filled.
class PieceBuffer {
  public:
    explicit PieceBuffer(std::size_t size) { resize(size); }
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;
    ~PieceBuffer() { std::free(data_); }
    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    void resize(std::size_t size) {
        void* const grown = std::realloc(data_, size);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(grown);
        size_ = size;
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Where the last line feed of [data, data + size) is, or npos. A piece of a long chain line
// holds none, so glibc's vectorised memrchr is worth having where it exists.
inline std::size_t lastLineFeed(const char* data, std::size_t size) {
#if defined(__GLIBC__)
    const void* const feed = ::memrchr(data, '\n', size);
    return feed == nullptr ? std::string_view::npos
                           : static_cast<std::size_t>(static_cast<const char*>(feed) - data);
#else
    return std::string_view(data, size).rfind('\n');
#endif
}

// Reads a text in pieces into one buffer and hands each run of whole lines to `take_lines`
// while it is still in the cache; only an unfinished line is carried over to the next piece.
// A line feed is never part of a multi-byte sequence, so a text is valid UTF-8 exactly when
// each of its runs of whole lines is: `take_lines` checks each run (notUtf8 above words the
// answer), so that it can do so in the same pass as it reads the lines.
//
// `read(into, room)` gives the number of bytes it put at `into`, 0 at the end, or a negative
// number, with errno set, when the text cannot be read. `size_hint` is the text's size when it is
// known, else 0: a line longer than a piece then takes no more room than the text can hold.
// `take_lines(window, offset)` gets a run that ends where a line ends (without its line feed; the
// last run ends at the end of the text, and may be empty) and starts `offset` bytes into the
// text, as a window whose readable end is that of the bytes read so far. It gives the
// first byte of the run that is not UTF-8, if any. Gives none when the whole text was read; else
// it stops at once and tells why: the errno of the read that failed, or the offset, column and
// value of the first byte that is not UTF-8 (its line is left to the caller to count).
template <typename Read, typename TakeLines>
std::optional<UnreadableData> readLinesInPieces(Read&& read, std::size_t piece_size,
                                                std::size_t size_hint, TakeLines&& take_lines) {
    PieceBuffer buffer(std::max<std::size_t>(piece_size, 1));
    std::size_t held = 0;      // bytes of an unfinished line at the front of the buffer
    std::size_t consumed = 0;  // bytes of the text before the buffer's first
    for (;;) {
        if (held == buffer.size()) {
            // A line longer than the buffer. Room for the rest of a text of known size is
            // enough, and one byte more for the read that meets its end.
            std::size_t grown = buffer.size() * 2;
            if (size_hint > consumed + held) {
                grown = std::min(grown, size_hint - consumed + 1);
            }
            buffer.resize(grown);
        }
        const std::ptrdiff_t got = read(buffer.data() + held, buffer.size() - held);
        if (got < 0) {
            return UnreadableData{errno != 0 ? errno : EIO, {}, 0};
        }
        if (got == 0) {
            const std::string_view last_line(buffer.data(), held);
            return take_lines(ReadWindow(last_line), consumed);
        }
        const std::size_t filled = held + static_cast<std::size_t>(got);
        const std::size_t feed = lastLineFeed(buffer.data() + held, filled - held);
        const std::size_t new_from = held;
        held = filled;
        if (feed == std::string_view::npos) {
            continue;
        }
        const std::size_t whole = new_from + feed;
        const std::string_view lines(buffer.data(), whole);
        if (std::optional<UnreadableData> unreadable =
                take_lines(ReadWindow(lines, buffer.data() + filled), consumed)) {
            return unreadable;
        }
        consumed += whole + 1;
        held = filled - (whole + 1);
        std::memmove(buffer.data(), buffer.data() + whole + 1, held);
    }
}

}  // namespace loopfinder
