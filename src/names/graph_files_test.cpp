#include "names/graph_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/file_pair_marks.h"

namespace loopfinder::names {
namespace {

const std::string kTitleLine = std::string(kDataTitle) + "\n";

// A node line needs a neighbour and a chain line a comma: a sink has no node line, a chain of
// one id no chain line.
TEST(GraphFiles, DataTxtIsTheTitleTheNodeLinesAndTheChain) {
    const NamedGraph graph = numberGraph(readEdgeList("a b\nb sink\nb a\n").edges);
    struct Case {
        std::vector<std::uint64_t> chain;
        std::string data;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3}, kTitleLine + "1:2\n2:3,1\n1,2,3\n"},
        {{3, 1}, kTitleLine + "1:2\n2:3,1\n3,1\n"},
        {{3}, kTitleLine + "1:2\n2:3,1\n"},
        {{}, kTitleLine + "1:2\n2:3,1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dataFileText(graph, c.chain), c.data) << c.chain.size();
    }
}

// names.txt's header names the size and CRC-64 of the Data.txt written with it, whose bytes
// the writer hands on a piece at a time.
TEST(GraphFiles, NamesTxtIsBoundToItsDataTxtByItsHeader) {
    NamedGraph graph;
    // Enough edges for several pieces of Data.txt, and a name longer than a piece.
    const std::string long_name(3 << 20, 'n');
    for (int k = 0; k < 300000; ++k) {
        addEdge(graph, "node " + std::to_string(k), "node " + std::to_string(k + 1),
                static_cast<std::size_t>(k + 1));
    }
    addEdge(graph, long_name, "node 0", 300001);
    std::vector<std::uint64_t> chain = {1, 2, 3};
    std::size_t pieces = 0;
    DataDigest digest;
    std::string data;
    EXPECT_TRUE(writeDataText(graph, chain, [&](std::string_view piece) {
        ++pieces;
        addToDigest(digest, piece);
        data += piece;
        return true;
    }));
    EXPECT_GT(pieces, 2u);
    EXPECT_EQ(data, dataFileText(graph, chain));
    EXPECT_EQ(digest, digestOf(data));

    const std::string names = namesFileText(graph, digest);
    const std::size_t header_end = names.find('\n');
    const std::string lines = names.substr(header_end + 1);
    const std::optional<NamesHeader> header = readNamesHeader(names.substr(0, header_end));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->data, digestOf(data));
    EXPECT_EQ(header->names, digestOf(lines));
    EXPECT_TRUE(lines.starts_with("1\tnode 0\n2\tnode 1\n"));
    EXPECT_TRUE(lines.ends_with("\t" + long_name + "\n"));
}

// A failed write stops the writer: no piece is asked for after the one refused.
TEST(GraphFiles, AStoppedWriteTakesNoMorePieces) {
    NamedGraph graph;
    for (int k = 0; k < 300000; ++k) {
        addEdge(graph, std::to_string(k), std::to_string(k + 1), 0);
    }
    for (const bool data_file : {true, false}) {
        std::size_t pieces = 0;
        const TakePiece refuse_second = [&pieces](std::string_view) { return ++pieces < 2; };
        const bool written = data_file ? writeDataText(graph, {}, refuse_second)
                                       : writeNamesText(graph, {}, refuse_second);
        EXPECT_FALSE(written);
        EXPECT_EQ(pieces, 2u);
    }
}

}  // namespace
}  // namespace loopfinder::names
