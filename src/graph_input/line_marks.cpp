/*
 * Classifies a window in 64-byte blocks and stores each block's three masks under one word index,
 * so a bit position names the same byte in all three vectors.
 */
#include "graph_input/line_marks.h"

#include <cstring>

#include "graph_input/byte_classes.h"

namespace loopfinder {

namespace {

void markBlock(const char* block, LineMarks& marks, std::size_t word) {
    const BlockClasses classes = classifyBlock(block);
    marks.feeds[word] = classes.feeds;
    marks.colons[word] = classes.colons;
    marks.commas[word] = classes.commas;
}

}  // namespace

void markWindow(std::string_view window, LineMarks& marks) {
    const std::size_t words = bitWords(window.size());
    marks.feeds.resize(words);
    marks.colons.resize(words);
    marks.commas.resize(words);
    const std::size_t whole_words = wordIndex(window.size());
    for (std::size_t word = 0; word < whole_words; ++word) {
        markBlock(window.data() + 64 * word, marks, word);
    }
    // A window of 70 bytes has one whole word, so its last 6 bytes are copied out; a full block
    // taken in place would run past the window.
    if (whole_words < words) {
        // The last bytes, padded with bytes that are no mark.
        char last[64] = {};
        std::memcpy(last, window.data() + 64 * whole_words, window.size() - 64 * whole_words);
        markBlock(last, marks, whole_words);
    }
}

}  // namespace loopfinder
