#include "names/file_pair_marks.h"

#include <gtest/gtest.h>

namespace loopfinder::names {
namespace {

TEST(FilePairMarks, TheDigestIsXzsCrc64WhateverThePieces) {
    // The check value of CRC-64/XZ.
    EXPECT_EQ(digestOf("123456789").crc64, 0x995dc9bbdf1939faULL);
    DataDigest pieces;
    addToDigest(pieces, "1234");
    addToDigest(pieces, "");
    addToDigest(pieces, "56789");
    EXPECT_EQ(pieces, digestOf("123456789"));
    EXPECT_EQ(pieces.size, 9u);
}

TEST(FilePairMarks, TheHeaderReadsBackAndNothingElseReadsAsOne) {
    const DataDigest digest{.size = 1234, .crc64 = 0x00dc9bbdf1939faULL};
    const std::string header = namesHeader(digest);
    EXPECT_EQ(header, "# names for the Data.txt of 1234 bytes with CRC-64 000dc9bbdf1939fa");
    EXPECT_EQ(readNamesHeader(header), digest);
    for (const std::string_view line : {
             "1\ta",
             "# names for the Data.txt of 1234 bytes with CRC-64 00dc9bbdf1939fa",
             "# names for the Data.txt of 1234 bytes with CRC-64 000DC9BBDF1939FA",
             "# names for the Data.txt of x bytes with CRC-64 000dc9bbdf1939fa",
             "# names for the Data.txt of 1234 bytes with CRC-64 000dc9bbdf1939fa ",
         }) {
        EXPECT_FALSE(readNamesHeader(line)) << line;
    }
}

// loopfinder must read the title as a line of neither kind.
TEST(FilePairMarks, TheTitleIsNoNodeOrChainLine) {
    EXPECT_EQ(kDataTitle.find_first_of(":,\n"), std::string_view::npos);
    EXPECT_TRUE(hasDataTitle(std::string(kDataTitle) + "\n1:2\n"));
    EXPECT_TRUE(hasDataTitle(kDataTitle));
    EXPECT_FALSE(hasDataTitle(std::string(kDataTitle) + " and more\n"));
    EXPECT_FALSE(hasDataTitle("1:2\n"));
}

}  // namespace
}  // namespace loopfinder::names
