/*
 * Checks the decimal reader in its quick and slow forms against a table of written-out results,
 * then checks the reader for short pieces against the slow parser. The order of trust matters: the
 * first test pins parseNumberSlow to literal values, and the second takes its expected values from
 * that same function, so the second means little while the first fails. A last test fixes the
 * wording of the error texts.
 */
#include "graph_input/number_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loopfinder {
namespace {

// One input with its expected outcome. `error` is compared only when `value` is empty, so rows
// that expect a number leave it at its default.
struct NumberCase {
    std::string piece;
    std::optional<NodeId> value;  // empty when an error is expected
    NumberError error = NumberError::Empty;
};

TEST(NumberParseTest, ReadsValuesAndReportsTheFirstOffendingCharacter) {
    using enum NumberError;
    const std::vector<NumberCase> cases = {
        {"0", 0},
        {"7", 7},
        {"+7", 7},
        {"007", 7},
        {"+0", 0},
        {"00000000000000000000001", 1},  // 23 digits, leading zeros never overflow
        {"18446744073709551615", 18446744073709551615u},
        {"9999999999999999999", 9999999999999999999u},  // 19 digits, the largest unchecked
        {"", std::nullopt, Empty},
        {"+", std::nullopt, InvalidDigit},
        {"-", std::nullopt, InvalidDigit},
        {"-7", std::nullopt, InvalidDigit},
        {"-0", std::nullopt, InvalidDigit},
        {"++7", std::nullopt, InvalidDigit},
        {"7+", std::nullopt, InvalidDigit},
        {" 7", std::nullopt, InvalidDigit},
        {"7 ", std::nullopt, InvalidDigit},
        {"\t7", std::nullopt, InvalidDigit},
        {"7\r", std::nullopt, InvalidDigit},
        {"1_000", std::nullopt, InvalidDigit},
        {"0x10", std::nullopt, InvalidDigit},
        {"\xd9\xa1", std::nullopt, InvalidDigit},  // ARABIC-INDIC DIGIT ONE
        {"/", std::nullopt, InvalidDigit},         // the bytes just around '0'..'9'
        {":", std::nullopt, InvalidDigit},
        {"18446744073709551616", std::nullopt, PosOverflow},
        {"18446744073709551620", std::nullopt, PosOverflow},  // overflows on the addition
        {"99999999999999999999", std::nullopt, PosOverflow},  // overflows on the product
        {"+184467440737095516150", std::nullopt, PosOverflow},
        {"184467440737095516159x", std::nullopt, PosOverflow},  // overflow comes first
        {"1844674407370955161x9", std::nullopt, InvalidDigit},  // the letter comes first
        {"x99999999999999999999", std::nullopt, InvalidDigit},
    };
    // The quick path hands most of these on to the slow one; both must follow the rule alone.
    for (const bool slow : {false, true}) {
        for (const NumberCase& c : cases) {
            SCOPED_TRACE((slow ? "slow path, piece \"" : "piece \"") + c.piece + "\"");
            // parseNumber hands on empty pieces, those with a leading '+' and those over 19 bytes.
            // Shorter ones such as "1_000" stay in its own loop, so only the direct call puts them
            // through parseNumberSlow.
            const ParsedNumber parsed = slow ? parseNumberSlow(c.piece) : parseNumber(c.piece);
            if (c.value) {
                EXPECT_TRUE(parsed.ok);
                EXPECT_EQ(parsed.value, *c.value);
            } else {
                ASSERT_FALSE(parsed.ok);
                EXPECT_EQ(parsed.error, c.error);
            }
        }
    }
}

TEST(NumberParseTest, QuickPathTakesExactlyTheShortCleanPiecesAndReadsThemRight) {
    std::vector<std::string> pieces = {
        "",
        "+",
        "+7",
        "-7",
        " 7",
        "7 ",
        "7\r",
        "\xd9\xa1",
        "/",
        ":",
        "00000000000000000000001",
        "18446744073709551615",
        "0000000000000000",
        "9999999999999999",
    };
    const std::string digits = "98765432109876543210";
    // Lengths 1 to 20 cross the limits where the reader changes its way: from 8 to 9 digits it
    // needs a second word, and from 16 to 17 it goes from taking a piece to refusing it.
    for (std::size_t length = 1; length <= digits.size(); ++length) {
        pieces.push_back(digits.substr(0, length));
        for (std::size_t bad = 0; bad < length; bad += 3) {
            std::string broken = digits.substr(0, length);
            // The spoiling byte is either a comma, which lies below '0', or 0xff, which has its
            // high bit set: offsets 0 and 6 get the comma, 3 and 9 the 0xff.
            broken[bad] = bad % 2 == 0 ? ',' : '\xff';
            pieces.push_back(broken);
        }
    }
    // Digits after the piece must not count, and the piece must also be read right when
    // fewer than one or two words can be loaded from it.
    const std::vector<std::string> after_piece = {"", ",", "5", "12345678", "1234567890123456"};
    for (const std::string& piece : pieces) {
        for (const std::string& after : after_piece) {
            // The buffer's end is also the readable end, so on a little-endian machine the bytes
            // after the piece choose the path: "987" alone has 3 readable bytes and takes the byte
            // loop, while "987" before "12345678" has 11 and is loaded as a word.
            const std::string buffer = piece + after;
            SCOPED_TRACE("\"" + piece + "\" before \"" + after + "\"");
            NodeId value = 12345;
            const bool taken =
                readShortNumber(buffer.data(), piece.size(), buffer.data() + buffer.size(), value);
            const bool clean = !piece.empty() && piece.size() <= 16 &&
                               piece.find_first_not_of("0123456789") == std::string::npos;
            ASSERT_EQ(taken, clean);
            if (taken) {
                EXPECT_EQ(value, parseNumberSlow(piece).value);
            }
        }
    }
}

TEST(NumberParseTest, ErrorTextsNameTheKind) {
    EXPECT_EQ(numberErrorText(NumberError::Empty), "Empty: empty text");
    EXPECT_EQ(numberErrorText(NumberError::InvalidDigit), "InvalidDigit: invalid digit");
    EXPECT_EQ(numberErrorText(NumberError::PosOverflow),
              "PosOverflow: too large (positive overflow)");
}

}  // namespace
}  // namespace loopfinder
