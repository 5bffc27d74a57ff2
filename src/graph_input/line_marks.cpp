#include "graph_input/line_marks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace loopfinder {

namespace {

struct WordMarks {
    std::uint64_t feeds = 0;
    std::uint64_t colons = 0;
    std::uint64_t commas = 0;
};

// The marks of the 64 bytes at `at`.
WordMarks markWord(const char* at) {
    WordMarks marks;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i comma = _mm_set1_epi8(',');
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        const auto mask = [&bytes](__m128i wanted) {
            return static_cast<std::uint64_t>(
                static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))));
        };
        marks.feeds |= mask(feed) << (16 * part);
        marks.colons |= mask(colon) << (16 * part);
        marks.commas |= mask(comma) << (16 * part);
    }
#else
    for (int k = 0; k < 64; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        marks.feeds |= at[k] == '\n' ? bit : 0;
        marks.colons |= at[k] == ':' ? bit : 0;
        marks.commas |= at[k] == ',' ? bit : 0;
    }
#endif
    return marks;
}

}  // namespace

void markWindow(std::string_view window, LineMarks& marks) {
    const std::size_t words = (window.size() + 63) / 64;
    marks.feeds.resize(words);
    marks.colons.resize(words);
    marks.commas.resize(words);
    const std::size_t whole_words = window.size() / 64;
    for (std::size_t word = 0; word < whole_words; ++word) {
        const WordMarks found = markWord(window.data() + 64 * word);
        marks.feeds[word] = found.feeds;
        marks.colons[word] = found.colons;
        marks.commas[word] = found.commas;
    }
    if (whole_words < words) {
        // The last bytes, padded with bytes that are no mark.
        char last[64] = {};
        std::memcpy(last, window.data() + 64 * whole_words, window.size() - 64 * whole_words);
        const WordMarks found = markWord(last);
        marks.feeds[whole_words] = found.feeds;
        marks.colons[whole_words] = found.colons;
        marks.commas[whole_words] = found.commas;
    }
}

}  // namespace loopfinder
