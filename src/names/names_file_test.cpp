/*
 * Builds names texts whose header matches their body, then reads them back whole, with malformed
 * lines, and with the header or body changed. Since the header carries a digest of the body, a
 * case that alters only one of the two no longer matches, while a case about malformed lines
 * starts from a matching pair.
 */
#include "names/names_file.h"

#include <gtest/gtest.h>

namespace loopfinder::names {
namespace {

// names.txt as data writes it: the header, with the digests of its Data.txt and of `body`.
std::string namesText(std::string_view data, std::string_view body) {
    NamesHeader header;
    header.data = digestOf(data);
    header.names = digestOf(body);
    return namesHeader(header) + "\n" + std::string(body);
}

// The second tab of the first line and the backslash of the second belong to the names and come
// back unchanged: the reader undoes no escapes.
TEST(NamesFile, ReadsBackWhatDataWritesWithTheHeader) {
    const NamesFile file = readNamesFile(namesText("1:2\n", "1\ta\tb\n2\tx\\y\n"));
    EXPECT_TRUE(file.errors.empty());
    EXPECT_EQ(file.header.data, digestOf("1:2\n"));
    EXPECT_EQ(file.names,
              (std::unordered_map<std::uint64_t, std::string>{{1, "a\tb"}, {2, "x\\y"}}));
}

TEST(NamesFile, EachBadLineIsAnErrorAtItsPlace) {
    const NamesFile bad = readNamesFile(namesText("", "1\ta\nx\tb\n2\n1\tc\n"));
    ASSERT_EQ(bad.errors.size(), 3u);
    EXPECT_EQ(errorText("n", bad.errors[0]), "n:3:1: expected a node id, a tab and a name");
    EXPECT_EQ(errorText("n", bad.errors[1]), "n:4:2: expected a node id, a tab and a name");
    EXPECT_EQ(errorText("n", bad.errors[2]), "n:5:1: node id 1 named twice");
}

// Names that cannot be known to belong to any Data.txt are refused at the first line, and names
// changed below a header at the second.
TEST(NamesFile, WithoutItsHeaderOrWithOtherNamesItIsRefused) {
    const std::string good = namesText("1:2\n", "1\ta\n2\tb\n");
    const std::string header = good.substr(0, good.find('\n'));
    const std::string no_header =
        "names.txt:1:1: no header line naming the Data.txt it belongs to: write it again with "
        "loopfinder-names data";
    const std::string edited =
        "names.txt:2:1: the names are not the ones written with the header (edited by hand?): "
        "write the pair again with loopfinder-names data";
    // The header alone counts as edited, because its digest was taken of two lines and nothing is
    // left below it.
    const struct {
        std::string text;
        const std::string& error;
    } cases[] = {
        {"", no_header},
        {"1\ta\n2\tb\n", no_header},
        {"\n" + good, no_header},
        {header.substr(0, header.size() - 1) + "\n1\ta\n2\tb\n", no_header},
        {"x" + good, no_header},
        {header + "\n1\ta\n2\tc\n", edited},
        {header + "\n1\ta\n2\tb\n3\tc\n", edited},
        {header + "\n1\ta\n", edited},
        {header, edited},
    };
    for (const auto& c : cases) {
        const NamesFile file = readNamesFile(c.text);
        ASSERT_FALSE(file.errors.empty()) << c.text;
        EXPECT_EQ(errorText("names.txt", file.errors.front()), c.error) << c.text;
    }
}

}  // namespace
}  // namespace loopfinder::names
