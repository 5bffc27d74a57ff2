#include "graph_input/line_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace loopfinder {
namespace {

// On texts of every length round the word size, each mark is found exactly where a byte-by-byte
// search finds it, including from inside a word and up to a limit short of the window's end.
TEST(LineMarks, NextMarkIsTheNextMarkedByteBeforeTheLimit) {
    std::mt19937 random(20261214);
    const std::string alphabet = "\n:,0123456789+- \r\xE2\x80\xA2";
    for (std::size_t size = 0; size < 300; ++size) {
        std::string text(size, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        LineMarks marks;
        markWindow(text, marks);
        const struct {
            const std::vector<std::uint64_t>& marks;
            char byte;
        } kinds[] = {{marks.feeds, '\n'}, {marks.colons, ':'}, {marks.commas, ','}};
        for (const auto& kind : kinds) {
            for (std::size_t from = 0; from <= size; ++from) {
                const std::size_t limit = from + random() % (size - from + 1);
                const std::size_t found = text.find(kind.byte, from);
                ASSERT_EQ(nextMark(kind.marks, from, limit), found < limit ? found : limit)
                    << "size " << size << ", '" << kind.byte << "' from " << from;
            }
        }
    }
}

TEST(LineMarks, CountingMarkedBitsCountsTheMarkedBytesBeforeTheLimit) {
    const std::string text = std::string(70, ',') + "1,2" + std::string(60, ',');
    LineMarks marks;
    markWindow(text, marks);
    for (std::size_t from = 0; from <= text.size(); from += 7) {
        for (std::size_t limit = from; limit <= text.size(); limit += 5) {
            const auto expected = static_cast<std::size_t>(
                std::count(text.begin() + from, text.begin() + limit, ','));
            ASSERT_EQ(countBitsInRange(marks.commas.data(), from, limit), expected)
                << from << " to " << limit;
        }
    }
}

}  // namespace
}  // namespace loopfinder
