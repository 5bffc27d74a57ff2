#include "graph_input/utf8_check.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/utf8_decode.h"

namespace loopfinder {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080;
constexpr std::size_t kAsciiBlock = 16;

// Number of bytes before the first one with its high bit set, in a word loaded from memory
// that has such a byte.
std::size_t asciiPrefixLength(std::uint64_t word) {
    const std::uint64_t high = word & kHighBits;
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(high)
                                                               : std::countl_zero(high);
    return static_cast<std::size_t>(bit) / 8;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at != end) {
        // Data files are nearly all ASCII, so whole blocks are skipped while no byte in them
        // has its high bit set; a block that has one is entered right at that byte.
        if (static_cast<std::size_t>(end - at) >= kAsciiBlock) {
            std::uint64_t first;
            std::uint64_t second;
            std::memcpy(&first, at, sizeof first);
            std::memcpy(&second, at + sizeof first, sizeof second);
            if (((first | second) & kHighBits) == 0) {
                at += kAsciiBlock;
                continue;
            }
            at += (first & kHighBits) != 0 ? asciiPrefixLength(first)
                                           : sizeof first + asciiPrefixLength(second);
        } else if (*at < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(at, static_cast<std::size_t>(end - at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::size_t firstInvalidUtf8Byte(std::string_view text) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        if (begin[at] < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(begin + at, text.size() - at);
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return text.size();
}

std::size_t countUtf8Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += isUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return count;
}

}  // namespace loopfinder
