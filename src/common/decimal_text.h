#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace loopfinder {

// Longest decimal text of a 64-bit unsigned value.
inline constexpr std::size_t kMaxDecimalDigits = 20;

// Writes the plain decimal text of `value` (no sign, padding or grouping) at `out` and
// returns the end of what it wrote; `out` needs room for kMaxDecimalDigits bytes.
inline char* writeDecimal(char* out, std::uint64_t value) {
    return std::to_chars(out, out + kMaxDecimalDigits, value).ptr;
}

// Number of digits of the decimal text of `value`.
inline std::size_t decimalLength(std::uint64_t value) {
    std::size_t digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}

inline void appendDecimal(std::string& text, std::uint64_t value) {
    char digits[kMaxDecimalDigits];
    text.append(digits, writeDecimal(digits, value));
}

}  // namespace loopfinder
