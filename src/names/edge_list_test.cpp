/*
 * Reads edge lists and chain files held in strings, and checks the graph, names and errors that
 * come out. Good lists go through readEdgeListGraph and are written back by the Data.txt and
 * names.txt writers, so one comparison of texts covers numbering, edges and names together. Bad
 * lines are put into a small text of their own, and the worded error is compared along with its
 * place. readEdgeList followed by numberGraph serves as the reference for the graph reader, and
 * the last test pairs writtenName with readName.
 */
#include "names/edge_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/file_pair_marks.h"
#include "names/graph_files.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

// Ids run from 1 to nodeCount, so the chain passes through the whole graph in id order. It gives
// Data.txt its last line, such as "1,2,3"; the writer leaves that line out for fewer than two ids.
std::vector<std::uint64_t> everyNode(const NamedGraph& graph) {
    std::vector<std::uint64_t> chain;
    for (std::uint64_t id = 1; id <= nodeCount(graph); ++id) {
        chain.push_back(id);
    }
    return chain;
}

// Data.txt's lines after its title, and names.txt's after its header.
std::string dataLines(const NamedGraph& graph) {
    const std::string text = dataFileText(graph, everyNode(graph));
    // The title is always followed by a line feed, so find cannot miss here.
    return text.substr(text.find('\n') + 1);
}

std::string namesLines(const NamedGraph& graph) {
    // An empty digest will do: it shows only in the header line, which is cut off below.
    const std::string text = namesFileText(graph, {});
    return text.substr(text.find('\n') + 1);
}

// Edge lists shaped like the ones people have: Graphviz-like, CSV from a spreadsheet saved on
// Windows, tab-separated with Unicode names, a package list separated by blanks, and one that an
// editor began with a byte-order mark.
TEST(EdgeList, ReadsRealShapedListsIntoDataAndNames) {
    struct Case {
        const char* name;
        std::string edge_list;
        std::string data_lines;
        std::string names_lines;
    };
    // Ids follow the first appearance of each name, the source before its target. In the CSV case
    // the line "from,to" is an edge like the others, so from is 1, to is 2, b is 3 and c is 4. In
    // the package case the repeated edge libc6 to libgcc-s1 is written once, the self loop stays
    // as "3:3", and "2:3,1" shows successors in the order they were read, not sorted.
    const std::vector<Case> cases = {
        {"arrows, quotes, semicolons, comments",
         "# services\n"
         "\"web server\" -> database;  # reads\n"
         "database->\"cache \\\"hot\\\"\"\n"
         "\n"
         "  \"cache \\\"hot\\\"\" -> \"web server\" ;\n",
         "1:2\n2:3\n3:1\n1,2,3\n", "1\tweb server\n2\tdatabase\n3\tcache \"hot\"\n"},
        {"CSV with Windows line endings", "from,to\r\nb,c\r\nc , from\r\nto,b\r\n",
         "1:2\n2:3\n3:4\n4:1\n1,2,3,4\n", "1\tfrom\n2\tto\n3\tb\n4\tc\n"},
        {"tabs and Unicode names",
         "Zo\xC3\xAB\t\xCE\xA3\n\xCE\xA3\t\xE6\x9D\xB1\xE4\xBA\xAC\n\xE6\x9D\xB1\xE4\xBA\xAC\tZo"
         "\xC3\xAB",
         "1:2\n2:3\n3:1\n1,2,3\n", "1\tZo\xC3\xAB\n2\t\xCE\xA3\n3\t\xE6\x9D\xB1\xE4\xBA\xAC\n"},
        {"packages separated by blanks, a repeat and a self loop",
         "libc6 libgcc-s1\nlibgcc-s1 gcc-12-base\nlibgcc-s1   libc6\nlibc6 libgcc-s1\n"
         "gcc-12-base gcc-12-base\n",
         "1:2\n2:3,1\n3:3\n1,2,3\n", "1\tlibc6\n2\tlibgcc-s1\n3\tgcc-12-base\n"},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "a -> b\nb -> c\nc -> a\n",
         "1:2\n2:3\n3:1\n1,2,3\n", "1\ta\n2\tb\n3\tc\n"},
    };
    for (const Case& c : cases) {
        NamedGraph graph;
        const std::vector<SourceError> errors = readEdgeListGraph(c.edge_list, graph);
        // The streamed message is evaluated only when the check fails, so errors[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(errors.empty()) << c.name << ": " << errorText("e", errors[0]);
        EXPECT_EQ(dataLines(graph), c.data_lines) << c.name;
        EXPECT_EQ(namesLines(graph), c.names_lines) << c.name;
    }
}

TEST(EdgeList, EveryLineItCannotReadIsAnErrorAtItsPlace) {
    struct Case {
        std::string line;
        std::string error;
    };
    // Columns count characters from 1, not bytes: in the case with two Greek letters before " ->
    // b; c", the c is the tenth character but the twelfth byte. A missing second name is reported
    // just past the end of the text, so "alone", five letters long, gives column 6.
    const std::vector<Case> cases = {
        {"alone", "f:1:6: expected a second name after alone: an edge is two names"},
        {"a ->", "f:1:5: expected a second name after a: an edge is two names"},
        {"a -> b -> c",
         "f:1:8: expected the end of the line after the edge a -> b: one edge per line"},
        {"a b c", "f:1:5: expected the end of the line after the edge a -> b: one edge per line"},
        {"\"open -> b", "f:1:1: the quoted name has no closing '\"'"},
        {"\"\" -> b", "f:1:1: a name cannot be empty"},
        {"a -> \"old\rMac\"",
         "f:1:6: a name cannot hold a carriage return: names.txt keeps one name a line"},
        {"a,,b", "f:1:3: expected a name"},
        {"-> b", "f:1:1: expected a name"},
        {"a\"b\" c", "f:1:2: expected \"->\", a comma or a blank after the name a"},
        {"\xCE\xA3 -> \xE9t\xE9", "f:1:6: invalid UTF-8 byte 0xE9"},
        {"\xCE\xA3\xCE\xA3 -> b; c",
         "f:1:10: expected the end of the line after the edge "
         "\xCE\xA3\xCE\xA3 -> b: one edge per line"},
        // Names with blanks that were not quoted: the hint quotes them.
        {"New York -> Boston",
         "f:1:10: expected the end of the line after the edge New -> York: one edge per line; "
         "quote names with blanks: \"New York\" -> Boston"},
        {"Boston -> New York;  # by train",
         "f:1:15: expected the end of the line after the edge Boston -> New: one edge per line; "
         "quote names with blanks: Boston -> \"New York\""},
        {"San Jose, Los Angeles",
         "f:1:9: expected the end of the line after the edge San -> Jose: one edge per line; "
         "quote names with blanks: \"San Jose\", \"Los Angeles\""},
        {"\"New York\" -> North Haven",
         "f:1:21: expected the end of the line after the edge \"New York\" -> North: one edge "
         "per line"},
    };
    for (const Case& c : cases) {
        const std::string text = "good -> line\n# note\n" + c.line + "\n";
        NamedGraph graph;
        const std::vector<SourceError> errors = readEdgeListGraph(text, graph);
        // Stops the test here if there is no error, since errors[0] is read next. One bad line
        // gives one error, even where it holds two invalid bytes.
        ASSERT_EQ(errors.size(), 1u) << c.line;
        SourceError error = errors[0];
        EXPECT_EQ(error.line, 3u) << c.line;
        error.line = 1;
        EXPECT_EQ(errorText("f", error), c.error);
        // The other reader must keep the good edge and take none from the bad line, not even the a
        // -> b that begins "a -> b -> c".
        EXPECT_EQ(readEdgeList(text).edges.size(), 1u) << c.line;
    }
}

// The graph reader looks names up some edges after it has read them: names unescaped from
// quotes must still be the right ones then, first names shared by a run of edges or not.
TEST(EdgeList, TheGraphReaderKeepsEveryNameItHoldsBack) {
    std::string text;
    // Every third source is quoted with escaped quotes, the others are plain and change every four
    // lines. So k = 1 and 2 share b0 on neighbouring lines, while a "0" comes at k = 0 and again
    // at 3, with other names in between. Targets hold an escaped backslash and repeat after 37
    // lines.
    for (int k = 0; k < 100; ++k) {
        const std::string from = k % 3 == 0 ? "\"a \\\"" + std::to_string(k / 6) + "\\\"\""
                                            : "b" + std::to_string(k / 4);
        text += from + " -> \"c\\\\" + std::to_string(k % 37) + "\"\n";
    }
    NamedGraph graph;
    EXPECT_TRUE(readEdgeListGraph(text, graph).empty());
    // The reference keeps all edges as strings before numbering them; both ways must give the same
    // ids, names and order of successors.
    const NamedGraph expected = numberGraph(readEdgeList(text).edges);
    // Must hold before the loop, which asks both graphs for the same ids.
    ASSERT_EQ(nodeCount(graph), nodeCount(expected));
    for (std::uint64_t id = 1; id <= nodeCount(graph); ++id) {
        EXPECT_EQ(nameOf(graph, id), nameOf(expected, id));
        const std::span<const std::uint64_t> got = successorsOf(graph, id);
        const std::span<const std::uint64_t> want = successorsOf(expected, id);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end())) << id;
    }
    // Literal names from the first line, so that two readers unescaping wrongly in the same way
    // would still be noticed.
    EXPECT_EQ(nameOf(graph, 1), "a \"0\"");
    EXPECT_EQ(nameOf(graph, 2), "c\\0");
}

TEST(EdgeList, ChainFilesTakeAnyNumberOfNamesALine) {
    const ChainNames chain = readChainNames(
        "\xEF\xBB\xBF"
        "a -> \"b c\" -> d\n# more\nd, e\nf g\n");
    EXPECT_TRUE(chain.errors.empty());
    std::vector<std::string> names;
    for (const NamedPlace& place : chain.names) {
        names.push_back(place.name);
    }
    // The d that ends one line and begins another is kept twice: a chain file's repeats are not
    // merged.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b c", "d", "d", "e", "f", "g"}));
    // The fifth name is e in "d, e"; the comment line before it counts, and the byte-order mark
    // has not shifted the lines.
    EXPECT_EQ(chain.names[4].line, 3u);
    EXPECT_EQ(chain.names[4].column, 4u);

    // The arrow is followed by a comma where a name should be, so the error points at that comma,
    // the sixth character.
    const ChainNames bad = readChainNames("a, b\nc -> , d\n");
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(errorText("chain", bad.errors[0]), "chain:2:6: expected a name");
}

// Names holding a separator, a quote, a '#' or a semicolon must survive being written and read
// again. The end is checked as well as the name: a reading that stopped at the comma of x,y would
// fall short of the written length.
TEST(NameSyntax, WrittenNamesReadBackAsThemselves) {
    for (const std::string name :
         {"plain", "with space", "a->b", "x,y", "q\"uote", "back\\slash \"", "#tag", "semi;colon",
          "-", ">", "Zo\xC3\xAB"}) {
        const std::string written = writtenName(name);
        const NameRead read = readName(written, 0);
        EXPECT_EQ(read.name, name) << written;
        EXPECT_EQ(read.end, written.size()) << written;
    }
    // Quotes are added only where a name needs them.
    EXPECT_EQ(writtenName("plain"), "plain");
    EXPECT_EQ(writtenName("with space"), "\"with space\"");
}

}  // namespace
}  // namespace loopfinder::names
