#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The reader's one byte classifier: which of 64 bytes are line feeds, colons, commas, digits or
// not ASCII, found a block at a time so that walking lines, pieces and numbers needs no
// byte-by-byte search. Each user takes the classes it needs; inlined, the others cost nothing.

namespace loopfinder {

// Bit k of each mask stands for byte k of the block.
struct BlockClasses {
    std::uint64_t feeds = 0;       // '\n'
    std::uint64_t colons = 0;      // ':'
    std::uint64_t commas = 0;      // ','
    std::uint64_t non_digits = 0;  // any byte but '0' to '9': the bytes that end numbers
    std::uint64_t non_ascii = 0;   // a byte with its high bit set
};

// The same classes within one 64-bit word of bytes, as a high bit in each byte of the class.
// Simple arithmetic: no carry crosses a byte, so that no byte's class depends on its neighbours'.
namespace byte_words {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;
inline constexpr std::uint64_t kLow7Bits = 0x7F * kEachByte;
inline constexpr std::uint64_t kZeroDigits = '0' * kEachByte;  // "00000000"

// The high bit of every byte of `word` that is not zero.
constexpr std::uint64_t nonZeroBytes(std::uint64_t word) {
    return (((word & kLow7Bits) + kLow7Bits) | word) & kHighBits;
}

// The high bit of every byte of `word` that equals `byte`.
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, char byte) {
    return ~nonZeroBytes(word ^ (static_cast<unsigned char>(byte) * kEachByte)) & kHighBits;
}

// For a word of digit values (bytes xor '0'), the high bit of every byte above 9, i.e. every
// byte that was no digit.
constexpr std::uint64_t nonDigitBytes(std::uint64_t values) {
    constexpr std::uint64_t kAbove9 = 0x76 * kEachByte;  // takes a byte over 9 to 0x80
    return (((values & kLow7Bits) + kAbove9) | values) & kHighBits;
}

// The high bits of a word's bytes, and nothing else, as its lowest eight bits, the byte at the
// lowest address lowest. A multiplication gathers them.
constexpr std::uint64_t gatherHighBits(std::uint64_t high) {
    constexpr std::uint64_t kGather = 0x0102040810204080;
    return ((high >> 7) * kGather) >> 56;
}

}  // namespace byte_words

// The portable classifier, a word of eight bytes at a time; it gives the same masks everywhere.
inline BlockClasses classifyBlockPortable(const char* at) {
    using namespace byte_words;
    BlockClasses classes;
    for (int part = 0; part < 8; ++part) {
        std::uint64_t word;
        std::memcpy(&word, at + 8 * part, sizeof word);
        if constexpr (std::endian::native == std::endian::big) {
            word = __builtin_bswap64(word);
        }
        const int shift = 8 * part;
        classes.feeds |= gatherHighBits(bytesEqualTo(word, '\n')) << shift;
        classes.colons |= gatherHighBits(bytesEqualTo(word, ':')) << shift;
        classes.commas |= gatherHighBits(bytesEqualTo(word, ',')) << shift;
        classes.non_digits |= gatherHighBits(nonDigitBytes(word ^ kZeroDigits)) << shift;
        classes.non_ascii |= gatherHighBits(word & kHighBits) << shift;
    }
    return classes;
}

#if defined(__SSE2__)
// The SSE2 classifier, sixteen bytes at a time.
[[gnu::always_inline]] inline BlockClasses classifyBlockSse2(const char* at) {
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    BlockClasses classes;
    std::uint64_t digits = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        const auto bitsOf = [part](__m128i high_bits) {
            return static_cast<std::uint64_t>(
                       static_cast<std::uint16_t>(_mm_movemask_epi8(high_bits)))
                   << (16 * part);
        };
        classes.feeds |= bitsOf(_mm_cmpeq_epi8(bytes, feed));
        classes.colons |= bitsOf(_mm_cmpeq_epi8(bytes, colon));
        classes.commas |= bitsOf(_mm_cmpeq_epi8(bytes, comma));
        // A digit's value is at most 9, and any other byte's, taken unsigned, is more.
        const __m128i values = _mm_sub_epi8(bytes, zero);
        digits |= bitsOf(_mm_cmpeq_epi8(_mm_min_epu8(values, nine), values));
        classes.non_ascii |= bitsOf(bytes);
    }
    classes.non_digits = ~digits;
    return classes;
}
#endif

// The classes of the 64 bytes at `at`, with SSE2 where there is SSE2.
[[gnu::always_inline]] inline BlockClasses classifyBlock(const char* at) {
#if defined(__SSE2__)
    return classifyBlockSse2(at);
#else
    return classifyBlockPortable(at);
#endif
}

}  // namespace loopfinder
