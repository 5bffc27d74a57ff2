#include "graph_input/clean_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graph_input/data_file.h"

namespace loopfinder {
namespace {

// The lines `text` as the file reader hands them over: in a buffer that ends `margin` bytes
// after them, so that a load past that end is caught by the sanitizers.
struct Buffered {
    std::unique_ptr<char[]> bytes;
    std::string_view lines;
    const char* readable_end;
};

Buffered buffered(const std::string& text, std::size_t margin) {
    Buffered result{std::make_unique<char[]>(text.size() + margin + 1), {}, nullptr};
    std::memcpy(result.bytes.get(), text.data(), text.size());
    std::memset(result.bytes.get() + text.size(), '\n', margin);
    result.lines = std::string_view(result.bytes.get(), text.size());
    result.readable_end = result.bytes.get() + text.size() + margin;
    return result;
}

// Where the quick reader stops: at the first line that is not clean, which it leaves whole.
TEST(CleanLines, StopsAtTheStartOfTheFirstLineThatIsNotClean) {
    const struct {
        std::string text;
        std::size_t stop;
    } cases[] = {
        {"", 0},
        {"1:2,3\n4:5", 9},
        {"1:2,3\n7\n9,8", 11},  // a line of one number is clean, and ignored
        {"1:2\n\n3:4", 4},      // an empty line
        {"1:2\n+1:2", 4},
        {"1:2\n1:2,,3", 4},
        {"1:2\n1:", 4},
        {"1:2\n1:2:3", 4},  // a second colon
        {"1:2\n1,2:3", 4},  // a node id with a comma
        {"1:2\n1:2\r\n", 4},
        {"1:2\n1:2 ", 4},
        {"1:2\ncaf\xc3\xa9", 4},
        {"1:2\n12345678901234567:1", 4},  // seventeen digits
        {"1:1234567890123456,12345678\n", 28},
    };
    for (const auto& c : cases) {
        for (const std::size_t margin : {0, 1, 15, 16, 80}) {
            SCOPED_TRACE(c.text + " with " + std::to_string(margin));
            const Buffered text = buffered(c.text, margin);
            NodeList nodes;
            Chain chain;
            std::vector<NodeId> scratch;
            EXPECT_EQ(readCleanLines({text.lines, text.readable_end}, {nodes, chain, scratch}),
                      c.stop);
        }
    }
}

std::string randomCleanNumber(std::mt19937_64& random, NodeId& value) {
    // Mostly short ids as in large files, and every length up to 16 digits.
    const int digits = random() % 2 == 0 ? 6 : 1 + static_cast<int>(random() % 16);
    std::string text;
    for (int k = 0; k < digits; ++k) {
        text += static_cast<char>('0' + random() % 10);
    }
    value = std::stoull(text);
    return text;
}

// Texts of clean lines, now and then one that is not, read with the full reader of
// extractListDataFromText as the reference: the quick reader and the line-at-a-time reader after
// it give the same lists, however the lines fall on the blocks and wherever the buffer ends.
TEST(CleanLines, ReadsAsTheFullReaderDoes) {
    std::mt19937_64 random(20261214);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int lines = static_cast<int>(random() % 60);
        for (int line = 0; line < lines; ++line) {
            NodeId value = 0;
            const auto kind = random() % 16;
            if (kind == 0) {
                text += random() % 2 == 0 ? "" : "12:3,4:5 an unclean line";
            } else if (kind == 1) {
                const int ids = 1 + static_cast<int>(random() % 40);
                for (int k = 0; k < ids; ++k) {
                    text += (k == 0 ? "" : ",") + randomCleanNumber(random, value);
                }
            } else {
                text += randomCleanNumber(random, value) + ':';
                const int neighbours = 1 + static_cast<int>(random() % 12);
                for (int k = 0; k < neighbours; ++k) {
                    text += (k == 0 ? "" : ",") + randomCleanNumber(random, value);
                }
            }
            if (line + 1 < lines || random() % 2 == 0) {
                text += '\n';
            }
        }
        SCOPED_TRACE(text);
        const auto [nodes, chain] = extractListDataFromText(text);
        const DataFileLists pieces = readDataPieces(text, 1 + random() % 300);
        ASSERT_FALSE(pieces.failure);
        ASSERT_EQ(pieces.nodes, nodes);
        ASSERT_EQ(pieces.chain, chain);

        // The quick reader alone takes every line before the first one that is not clean.
        const Buffered buffer = buffered(text, random() % 20);
        NodeList quick_nodes;
        Chain quick_chain;
        std::vector<NodeId> scratch;
        const std::size_t stop = readCleanLines({buffer.lines, buffer.readable_end},
                                                {quick_nodes, quick_chain, scratch});
        const auto [before_nodes, before_chain] = extractListDataFromText(text.substr(0, stop));
        EXPECT_EQ(quick_nodes, before_nodes);
        EXPECT_EQ(quick_chain, before_chain);
    }
}

}  // namespace
}  // namespace loopfinder
