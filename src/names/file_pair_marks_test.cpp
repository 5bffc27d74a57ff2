/*
 * Checks the digest against a known CRC-64 value, the names.txt header by writing and reading it
 * back, and the title line of Data.txt. The header test then damages a good header in several
 * ways, each of which must be refused.
 */
#include "names/file_pair_marks.h"

#include <gtest/gtest.h>

namespace loopfinder::names {
namespace {

TEST(FilePairMarks, TheDigestIsXzsCrc64WhateverThePieces) {
    // The check value of CRC-64/XZ.
    EXPECT_EQ(digestOf("123456789").crc64, 0x995dc9bbdf1939faULL);
    // The same nine bytes in three pieces, one of them empty, must give the digest of the whole.
    DataDigest pieces;
    addToDigest(pieces, "1234");
    addToDigest(pieces, "");
    addToDigest(pieces, "56789");
    EXPECT_EQ(pieces, digestOf("123456789"));
    EXPECT_EQ(pieces.size, 9u);
}

TEST(FilePairMarks, TheHeaderReadsBackAndNothingElseReadsAsOne) {
    // The first CRC begins with zeros, which the header must keep to reach 16 digits; the second
    // has every bit set, the largest value. A size of 0 is valid too.
    const NamesHeader digests{.data = {.size = 1234, .crc64 = 0x00dc9bbdf1939faULL},
                              .names = {.size = 0, .crc64 = 0xffffffffffffffffULL}};
    const std::string header = namesHeader(digests);
    EXPECT_EQ(header,
              "# names for the Data.txt of 1234 bytes with CRC-64 000dc9bbdf1939fa; 0 bytes of "
              "names below with CRC-64 ffffffffffffffff");
    EXPECT_EQ(readNamesHeader(header), digests);
    const std::string_view data = "# names for the Data.txt of 1234 bytes with CRC-64 ";
    const std::string_view names = "; 0 bytes of names below with CRC-64 ";
    // In turn: a line of names, a CRC one digit short, capitals, a digit too many, a blank at the
    // end, the second digest missing, and the last digit cut off.
    for (const std::string& line : {
             std::string("1\ta"),
             std::string(data) + "00dc9bbdf1939fa" + std::string(names) + "ffffffffffffffff",
             std::string(data) + "000DC9BBDF1939FA" + std::string(names) + "ffffffffffffffff",
             std::string(data) + "000dc9bbdf1939fa" + std::string(names) + "fffffffffffffffff",
             std::string(data) + "000dc9bbdf1939fa" + std::string(names) + "ffffffffffffffff ",
             std::string(data) + "000dc9bbdf1939fa",
             header.substr(0, header.size() - 1),
         }) {
        EXPECT_FALSE(readNamesHeader(line)) << line;
    }
}

// loopfinder must read the title as a line of neither kind.
TEST(FilePairMarks, TheTitleIsNoNodeOrChainLine) {
    // A colon would make it look like a node's line and a comma like a chain; a line feed would
    // split the title in two.
    EXPECT_EQ(kDataTitle.find_first_of(":,\n"), std::string_view::npos);
    EXPECT_TRUE(hasDataTitle(std::string(kDataTitle) + "\n1:2\n"));
    EXPECT_TRUE(hasDataTitle(kDataTitle));
    // The title must fill its line: a longer line that merely begins with it does not count.
    EXPECT_FALSE(hasDataTitle(std::string(kDataTitle) + " and more\n"));
    EXPECT_FALSE(hasDataTitle("1:2\n"));
}

}  // namespace
}  // namespace loopfinder::names
