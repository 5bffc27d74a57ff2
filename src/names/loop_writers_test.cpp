/*
 * Pins down the exact bytes that writeLoops hands to its sink in each of the four forms. Most
 * tests build one small table with twoLoops, collect the pieces into a string with written, and
 * compare it whole, so a changed blank or order of lines fails. The names come from kNames by node
 * number, so the expected texts show each form's quoting at work.
 */
#include "names/loop_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/name_syntax.h"

namespace loopfinder::names {
namespace {

// Names that each form must quote or escape in its own way.
const std::vector<std::string_view> kNames = {"web server", "a,\"b\"",   "x\\y",
                                              "Zo\xC3\xAB", "tab\there", "plain"};

// Loop 1 listed twice, loop 2 once; they share the edge plain -> web server.
LoopTable twoLoops(bool distinct) {
    LoopTable table;
    table.distinct = distinct;
    // {0, 1, 5} is the cycle {5, 0, 1} started one node later: with `distinct` the tests expect a
    // single loop listed twice, without it two separate loops.
    for (const std::vector<std::uint32_t>& loop :
         std::vector<std::vector<std::uint32_t>>{{5, 0, 1}, {0, 1, 5}, {5, 0, 2, 3, 4}}) {
        addLoop(table, loop);
    }
    return table;
}

std::string written(LoopFormat format, const LoopTable& table, bool with_count) {
    std::string text;
    // Appending makes the result independent of where the writer cuts its pieces.
    writeLoops(format, table, kNames, with_count, [&](std::string_view piece) { text += piece; });
    return text;
}

TEST(LoopWriters, TextReadsBackAsAChainWithTheCountAsAComment) {
    // Without `distinct` the second listing keeps its own start, "web server". The backslash in
    // x\y ends no bare name, so it stays unquoted, while the blank and the tab force quotes.
    EXPECT_EQ(written(LoopFormat::text, twoLoops(false), false),
              "plain -> \"web server\" -> \"a,\\\"b\\\"\" -> plain\n"
              "\"web server\" -> \"a,\\\"b\\\"\" -> plain -> \"web server\"\n"
              "plain -> \"web server\" -> x\\y -> Zo\xC3\xAB -> \"tab\there\" -> plain\n");
    EXPECT_EQ(written(LoopFormat::text, twoLoops(true), true),
              "plain -> \"web server\" -> \"a,\\\"b\\\"\" -> plain  # listed 2 times\n"
              "plain -> \"web server\" -> x\\y -> Zo\xC3\xAB -> \"tab\there\" -> plain  # listed "
              "once\n");
}

TEST(LoopWriters, CsvHasARowPerNodeQuotedAsRfc4180Asks) {
    // Only the name with a comma and quotes is quoted, its inner quotes doubled; blank, backslash
    // and tab leave a field bare.
    EXPECT_EQ(written(LoopFormat::csv, twoLoops(true), false),
              "loop,step,name\n"
              "1,1,plain\n1,2,web server\n1,3,\"a,\"\"b\"\"\"\n"
              "2,1,plain\n2,2,web server\n2,3,x\\y\n2,4,Zo\xC3\xAB\n2,5,tab\there\n");
    EXPECT_EQ(written(LoopFormat::csv, twoLoops(true), true),
              "loop,step,name,listed\n"
              "1,1,plain,2\n1,2,web server,2\n1,3,\"a,\"\"b\"\"\",2\n"
              "2,1,plain,1\n2,2,web server,1\n2,3,x\\y,1\n2,4,Zo\xC3\xAB,1\n2,5,tab\there,1\n");
}

TEST(LoopWriters, JsonIsAnArrayOfLoopsWithTheirListings) {
    // The listings appear although `with_count` is false.
    EXPECT_EQ(written(LoopFormat::json, twoLoops(true), false),
              "[\n"
              "  {\"nodes\": [\"plain\", \"web server\", \"a,\\\"b\\\"\"], \"listed\": 2},\n"
              "  {\"nodes\": [\"plain\", \"web server\", \"x\\\\y\", \"Zo\xC3\xAB\", "
              "\"tab\\there\"], \"listed\": 1}\n"
              "]\n");
    EXPECT_EQ(written(LoopFormat::json, LoopTable{}, false), "[]\n");
}

TEST(LoopWriters, JsonEscapesEveryControlCharacter) {
    // Two control characters without a short escape, four with one, a quote, and 0x7F, which JSON
    // lets stand unescaped.
    const std::vector<std::string_view> names = {std::string_view("\x01\x1F\b\f\n\r\"\x7F", 8)};
    LoopTable table;
    addLoop(table, std::vector<std::uint32_t>{0});
    std::string text;
    writeLoops(LoopFormat::json, table, names, false,
               [&](std::string_view piece) { text += piece; });
    EXPECT_EQ(text,
              "[\n  {\"nodes\": [\"\\u0001\\u001f\\b\\f\\n\\r\\\"\x7F\"], \"listed\": 1}\n]\n");
}

// Each node once, each edge once in the colours of the loops that pass it: the shared edge
// plain -> web server in both.
TEST(LoopWriters, DotDrawsEachEdgeOnceInTheColoursOfItsLoops) {
    // Nodes and edges come in the order the loops first reach them. The backslash of x\y is
    // doubled here, unlike in the text form.
    EXPECT_EQ(written(LoopFormat::dot, twoLoops(true), false),
              "digraph loops {\n"
              "  node [shape=box, style=rounded, fontname=\"Helvetica,Arial,sans-serif\"];\n"
              "  edge [penwidth=1.5, arrowsize=0.8];\n"
              "  \"plain\";\n"
              "  \"web server\";\n"
              "  \"a,\\\"b\\\"\";\n"
              "  \"x\\\\y\";\n"
              "  \"Zo\xC3\xAB\";\n"
              "  \"tab\there\";\n"
              "  \"plain\" -> \"web server\" [color=\"#c72828:#2856c7\", tooltip=\"loops 1, 2\"];\n"
              "  \"web server\" -> \"a,\\\"b\\\"\" [color=\"#c72828\", tooltip=\"loop 1\"];\n"
              "  \"a,\\\"b\\\"\" -> \"plain\" [color=\"#c72828\", tooltip=\"loop 1\"];\n"
              "  \"web server\" -> \"x\\\\y\" [color=\"#2856c7\", tooltip=\"loop 2\"];\n"
              "  \"x\\\\y\" -> \"Zo\xC3\xAB\" [color=\"#2856c7\", tooltip=\"loop 2\"];\n"
              "  \"Zo\xC3\xAB\" -> \"tab\there\" [color=\"#2856c7\", tooltip=\"loop 2\"];\n"
              "  \"tab\there\" -> \"plain\" [color=\"#2856c7\", tooltip=\"loop 2\"];\n"
              "}\n");
}

// A long list reaches the sink in pieces, and the pieces make the whole.
TEST(LoopWriters, ALongListIsHandedOutInPieces) {
    LoopTable table;
    std::string whole;
    for (std::uint32_t k = 0; k < 20000; ++k) {
        // k % 5 stays within 0 to 4, so node 5 is never its own successor. The five loops recur
        // 4000 times, and the expected text keeps each listing.
        addLoop(table, std::vector<std::uint32_t>{5, k % 5});
        whole += "plain -> " + writtenName(kNames[k % 5]) + " -> plain\n";
    }
    std::size_t pieces = 0;
    std::string text;
    writeLoops(LoopFormat::text, table, kNames, false, [&](std::string_view piece) {
        ++pieces;
        text += piece;
    });
    EXPECT_EQ(text, whole);
    // Five lines take 133 bytes, so the whole is 532000 bytes, expected in at least three pieces.
    EXPECT_GT(pieces, 2u);
}

}  // namespace
}  // namespace loopfinder::names
