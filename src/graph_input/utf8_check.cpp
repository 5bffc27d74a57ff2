#include "graph_input/utf8_check.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace loopfinder {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080;
constexpr std::size_t kAsciiBlock = 16;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Checks the multi-byte sequence that starts at `at` (a byte of 0x80 or above) and returns its
// length, or 0 when it is malformed. The second byte carries the range limits that rule out
// overlong forms, surrogates and code points above U+10FFFF; the later ones are plain
// continuation bytes.
std::size_t sequenceLength(const unsigned char* at, std::size_t available) {
    const unsigned char lead = at[0];
    std::size_t length = 0;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            second_min = 0xA0;  // below: overlong
        } else if (lead == 0xED) {
            second_max = 0x9F;  // above: surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            second_min = 0x90;  // below: overlong
        } else if (lead == 0xF4) {
            second_max = 0x8F;  // above: beyond U+10FFFF
        }
    } else {
        return 0;  // continuation byte without a lead, C0, C1 or F5..FF
    }
    if (available < length || at[1] < second_min || at[1] > second_max) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(at[k])) {
            return 0;
        }
    }
    return length;
}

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
        const std::size_t length = sequenceLength(at, static_cast<std::size_t>(end - at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace loopfinder
