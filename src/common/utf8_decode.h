#pragma once

#include <cstddef>

namespace loopfinder {

// Whether `byte` continues a multi-byte UTF-8 sequence rather than starting one.
constexpr bool isUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the multi-byte sequence that starts at `at` (a byte of 0x80 or above), of which
// `available` bytes are there to read, or 0 when it is not well-formed: no overlong form, no
// surrogate, nothing above U+10FFFF, not truncated. The second byte carries the range limits
// that rule these out; the later ones are plain continuation bytes. Bytes beyond the sequence
// are never read.
constexpr std::size_t utf8SequenceLength(const unsigned char* at, std::size_t available) {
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
        if (!isUtf8Continuation(at[k])) {
            return 0;
        }
    }
    return length;
}

// The code point of the well-formed multi-byte sequence of `length` bytes at `at`, as
// utf8SequenceLength found it: the lead byte keeps 7 - length bits, each later byte gives six.
constexpr char32_t decodeUtf8Sequence(const unsigned char* at, std::size_t length) {
    char32_t value = at[0] & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        value = (value << 6) | (at[k] & 0x3Fu);
    }
    return value;
}

}  // namespace loopfinder
