#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/graph_types.h"
#include "graph_input/byte_classes.h"
#include "graph_input/digit_value.h"

namespace loopfinder {

enum class NumberError { Empty, InvalidDigit, PosOverflow };

// Either a value or the reason there is none. Simple fields rather than an optional keep the
// result in registers in the parse loops.
struct ParsedNumber {
    NodeId value = 0;  // 0 unless ok
    bool ok = false;
    NumberError error{};  // meaningful only when not ok

    static ParsedNumber success(NodeId value) { return {value, true, {}}; }
    static ParsedNumber failure(NumberError error) { return {0, false, error}; }
};

// The full rule, for pieces the quick path below leaves alone.
ParsedNumber parseNumberSlow(std::string_view piece);

// Reads a node id: an optional single '+', then one or more ASCII digits, at most 2^64 - 1.
// Leading zeros are fine; anything else (signs, spaces, CR) is an invalid digit. The first
// offending character from the left decides the error, so "99999999999999999999x" is too
// large while "9x9999999999999999999" is an invalid digit.
//
// A clean piece of at most 19 digits is read on the spot, everything else by parseNumberSlow.
// The id lists of a data file come here only with the pieces that readShortNumber below
// leaves alone.
inline ParsedNumber parseNumber(std::string_view piece) {
    // 19 decimal digits stay below 10^19 < 2^64, so such a value needs no overflow check.
    constexpr std::size_t kDigitsThatCannotOverflow = 19;
    if (piece.empty() || piece.size() > kDigitsThatCannotOverflow || piece.front() == '+') {
        return parseNumberSlow(piece);
    }
    NodeId value = 0;
    for (const char c : piece) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9) {
            return ParsedNumber::failure(NumberError::InvalidDigit);
        }
        value = value * 10 + digit;
    }
    return ParsedNumber::success(value);
}

// The quick path of the id lists, for a piece whose end is already known. When `length` is 1
// to 16 and every byte is an ASCII digit, stores the value in `value` and answers true. Any
// other piece answers false, even a valid one such as "+7" or one of twenty digits; then
// parseNumber has the last word. Loads whole words: bytes from the piece's end up to
// `readable_end` may be read but never count.
inline bool readShortNumber(const char* piece, std::size_t length, const char* readable_end,
                            NodeId& value) {
    using byte_words::kZeroDigits;
    using byte_words::nonDigitBytes;
    // The unsigned `length - 1 < 8` means 1 to 8: an empty piece wraps round to the largest.
    const auto readable = static_cast<std::size_t>(readable_end - piece);
    if constexpr (std::endian::native == std::endian::little) {
        if (length - 1 < 8 && readable >= 8) {
            // The shift drops the bytes after the piece, from the check as from the value.
            const unsigned past_piece = 8 * (8 - static_cast<unsigned>(length));
            const std::uint64_t word = loadWord(piece);
            if ((nonDigitBytes(word ^ kZeroDigits) << past_piece) != 0) {
                return false;
            }
            value = eightDigitsValue(word << past_piece);
            return true;
        }
        if (length - 9 < 8 && readable >= 16) {
            const unsigned past_piece = 8 * (16 - static_cast<unsigned>(length));
            const std::uint64_t high = loadWord(piece);
            const std::uint64_t low = loadWord(piece + 8);
            if ((nonDigitBytes(high ^ kZeroDigits) |
                 (nonDigitBytes(low ^ kZeroDigits) << past_piece)) != 0) {
                return false;
            }
            value = sixteenDigitsValue(high, low << past_piece, length - 8);
            return true;
        }
    }
    if (length - 1 >= 16) {
        return false;
    }
    NodeId result = 0;
    for (std::size_t k = 0; k < length; ++k) {
        const unsigned digit = static_cast<unsigned char>(piece[k]) - unsigned{'0'};
        if (digit > 9) {
            return false;
        }
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

// The diagnostic text of `error`, e.g. "InvalidDigit: invalid digit".
std::string_view numberErrorText(NumberError error);

}  // namespace loopfinder
