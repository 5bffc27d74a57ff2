/*
 * Tests isValidUtf8 from two sides: a table of hand-picked sequences at the edges of what is well
 * formed, each tried alone and amid ASCII, and a sweep over the whole code point range with an
 * encoder written out in the test. The table covers malformed shapes that the encoder cannot
 * produce, such as overlong and truncated forms.
 */
#include "graph_input/utf8_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loopfinder {
namespace {

struct Utf8Case {
    std::string name;
    std::string bytes;
    bool valid;
};

// Puts `bytes` at every offset of a 40-byte ASCII run, so that each lands in a whole block,
// straddles two blocks, and sits in the tail that is checked byte by byte.
std::vector<std::string> placedInAscii(const std::string& bytes) {
    std::vector<std::string> texts;
    // Both ends are included, which makes 41 texts. At offset 40 nothing follows `bytes`, so a
    // truncated sequence meets the end of the text; at smaller offsets it meets a 'b' where a
    // continuation byte should be.
    for (std::size_t offset = 0; offset <= 40; ++offset) {
        texts.push_back(std::string(offset, 'a') + bytes + std::string(40 - offset, 'b'));
    }
    return texts;
}

TEST(Utf8CheckTest, AcceptsWellFormedAndRejectsMalformedSequences) {
    // The NUL row is built by count because a plain "\0" literal would convert to an empty string.
    // In "lead then ascii" the literal is split because a hex escape takes in all hex digits that
    // follow, and 'a' is one.
    const std::vector<Utf8Case> cases = {
        {"empty", "", true},
        {"ascii", "1:2,3\r\n", true},
        {"nul byte", std::string(1, '\0'), true},
        {"two bytes, lowest", "\xc2\x80", true},
        {"two bytes, highest", "\xdf\xbf", true},
        {"three bytes, lowest", "\xe0\xa0\x80", true},
        {"below surrogates", "\xed\x9f\xbf", true},
        {"above surrogates", "\xee\x80\x80", true},
        {"byte order mark", "\xef\xbb\xbf", true},
        {"four bytes, lowest", "\xf0\x90\x80\x80", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"bullet and micro", "\xe2\x80\xa2 \xc2\xb5", true},
        {"stray continuation", "\x80", false},
        {"continuation after ascii", "a\xbf", false},
        {"C0 overlong", "\xc0\x80", false},
        {"C1 overlong", "\xc1\xbf", false},
        {"E0 overlong", "\xe0\x9f\xbf", false},
        {"F0 overlong", "\xf0\x8f\xbf\xbf", false},
        {"surrogate D800", "\xed\xa0\x80", false},
        {"surrogate DFFF", "\xed\xbf\xbf", false},
        {"U+110000", "\xf4\x90\x80\x80", false},
        {"F5", "\xf5\x80\x80\x80", false},
        {"FF", "\xff", false},
        {"truncated two", "\xc2", false},
        {"truncated three", "\xe2\x80", false},
        {"truncated four", "\xf0\x90\x80", false},
        {"lead then ascii",
         "\xe2\x80"
         "a",
         false},
        {"third byte not continuation", "\xe2\x80\xc2\x80", false},
        {"fourth byte not continuation", "\xf0\x90\x80\x7f", false},
        {"two leads", "\xc2\xc2\x80", false},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
        for (const std::string& text : placedInAscii(c.bytes)) {
            // Filling with 'a' before and 'b' after lets the message find the offset again from
            // the text itself.
            ASSERT_EQ(isValidUtf8(text), c.valid) << "at offset " << text.find_first_not_of('a');
        }
    }
}

TEST(Utf8CheckTest, ChecksEveryCodePointOfEveryLength) {
    // Encodes each scalar value independently of the checker and expects it accepted, with
    // the surrogates encoded the same way and expected rejected.
    auto encode = [](char32_t cp) {
        std::string out;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Each branch puts the top bits into the lead byte and six bits into each byte after
            // it. U+20AC takes the three-byte branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give
            // E2 82 AC.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    };
    // The bound is inclusive, so U+10FFFF, the last code point, is tried too. Each text is one to
    // four bytes long, which keeps this sweep in the checker's byte-by-byte loop.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        ASSERT_EQ(isValidUtf8(encode(cp)), !surrogate) << "U+" << std::hex << unsigned{cp};
    }
}

}  // namespace
}  // namespace loopfinder
