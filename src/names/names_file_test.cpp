#include "names/names_file.h"

#include <gtest/gtest.h>

#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

TEST(NamesFile, ReadsBackWhatDataWritesWithTheHeader) {
    const NamedGraph graph = numberGraph(readEdgeList("\"a\tb\" \"x\\\\y\"\n").edges);
    const DataDigest data = digestOf("1:2\n");
    const NamesFile file = readNamesFile(namesHeader(data) + "\n" + namesFileText(graph));
    EXPECT_TRUE(file.errors.empty());
    EXPECT_EQ(file.data, data);
    EXPECT_EQ(file.names,
              (std::unordered_map<std::uint64_t, std::string>{{1, "a\tb"}, {2, "x\\y"}}));
}

TEST(NamesFile, EachBadLineIsAnErrorAtItsPlace) {
    const NamesFile bad = readNamesFile(namesHeader(digestOf("")) + "\n1\ta\nx\tb\n2\n1\tc\n");
    ASSERT_EQ(bad.errors.size(), 3u);
    EXPECT_EQ(errorText("n", bad.errors[0]), "n:3:1: expected a node id, a tab and a name");
    EXPECT_EQ(errorText("n", bad.errors[1]), "n:4:2: expected a node id, a tab and a name");
    EXPECT_EQ(errorText("n", bad.errors[2]), "n:5:1: node id 1 named twice");
}

// Names that cannot be known to belong to any Data.txt are refused at the first line.
TEST(NamesFile, WithoutItsHeaderLineItIsRefused) {
    const std::string header = namesHeader(digestOf("1:2\n"));
    for (const std::string& text :
         {std::string(), std::string("1\ta\n2\tb\n"), "\n" + header + "\n1\ta\n",
          header.substr(0, header.size() - 1) + "\n1\ta\n", "x" + header + "\n"}) {
        const NamesFile file = readNamesFile(text);
        ASSERT_FALSE(file.errors.empty()) << text;
        EXPECT_EQ(errorText("names.txt", file.errors.front()),
                  "names.txt:1:1: no header line naming the Data.txt it belongs to: write it "
                  "again with loopfinder-names data");
    }
}

}  // namespace
}  // namespace loopfinder::names
