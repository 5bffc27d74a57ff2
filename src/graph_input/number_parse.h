#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/graph_types.h"

namespace loopfinder {

enum class NumberError { Empty, InvalidDigit, PosOverflow };

// Either a value or the reason there is none. Plain fields rather than an optional keep the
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
// A plain piece of at most 19 digits is read on the spot, everything else by parseNumberSlow.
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

namespace detail {

inline constexpr std::uint64_t kZeroDigits = 0x3030303030303030;  // "00000000"

// For a word of eight digit values (bytes '0'..'9' xor '0'), the high bit of every byte that
// is no digit, i.e. above 9. No carry crosses a byte.
inline std::uint64_t nonDigitBytes(std::uint64_t values) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kAbove9 = 0x7676767676767676;  // takes a byte over 9 to 0x80
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    return (((values & kLow7) + kAbove9) | values) & kHigh;
}

// Eight digit values, the most significant in the lowest byte, combined into one number:
// pairs, then quads, then the whole, in three multiplications.
inline NodeId eightDigitsValue(std::uint64_t values) {
    constexpr std::uint64_t kPairMask = 0x000000FF000000FF;
    values = values * 10 + (values >> 8);
    return ((values & kPairMask) * (100 + (1000000ULL << 32)) +
            ((values >> 16) & kPairMask) * (1 + (10000ULL << 32))) >>
           32;
}

// The digit values of the first `length` (1 to 8) bytes at `at`, moved to the top of the word
// so that the bytes they leave behind read as leading zeros.
inline std::uint64_t leadingDigitValues(const char* at, std::size_t length) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word ^ kZeroDigits) << (8 * (8 - length));
}

inline constexpr NodeId kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

}  // namespace detail

// The quick path of the id lists, for a piece whose end is already known. When `length` is 1
// to 16 and every byte is an ASCII digit, stores the value in `value` and answers true. Any
// other piece answers false, even a valid one such as "+7" or one of twenty digits; then
// parseNumber has the last word. Loads whole words: bytes from the piece's end up to
// `readable_end` may be read but never count.
inline bool readShortNumber(const char* piece, std::size_t length, const char* readable_end,
                            NodeId& value) {
    // The unsigned `length - 1 < 8` means 1 to 8: an empty piece wraps round to the largest.
    const auto readable = static_cast<std::size_t>(readable_end - piece);
    if constexpr (std::endian::native == std::endian::little) {
        if (length - 1 < 8 && readable >= 8) {
            const std::uint64_t digits = detail::leadingDigitValues(piece, length);
            if (detail::nonDigitBytes(digits) != 0) {
                return false;
            }
            value = detail::eightDigitsValue(digits);
            return true;
        }
        if (length - 9 < 8 && readable >= 16) {
            std::uint64_t high;
            std::memcpy(&high, piece, sizeof high);
            high ^= detail::kZeroDigits;
            const std::uint64_t low = detail::leadingDigitValues(piece + 8, length - 8);
            if ((detail::nonDigitBytes(high) | detail::nonDigitBytes(low)) != 0) {
                return false;
            }
            value = detail::eightDigitsValue(high) * detail::kPowersOfTen[length - 8] +
                    detail::eightDigitsValue(low);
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
