/*
 * Checks how a format is told from a path and from a word, which node names are refused, and that
 * options get through to the readers. The last test runs a table: the text of a row goes through
 * readGraphIn into a graph of its own, and the errors and edges come back as text from the support
 * helpers. Rows that share a text but differ in options show what the option changes.
 */
#include "names/graph_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/graph_reading_test_support.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

TEST(GraphFormat, TheExtensionTellsTheFormatAnyOtherNameIsAnEdgeList) {
    struct Case {
        const char* path;
        GraphFormat format;
    };
    // Besides the plain extensions, the rows cover upper case, a hidden file, a dot in a directory
    // and a double extension. Only the last extension counts: "graph.dot.txt" is looked up as
    // "txt", which is no format word, and so falls back to the edge list.
    const std::vector<Case> cases = {
        {"deps.dot", GraphFormat::dot},        {"build/cmake.GV", GraphFormat::dot},
        {"export.csv", GraphFormat::csv},      {"Export.CSV", GraphFormat::csv},
        {"imports.tsv", GraphFormat::tsv},     {"/data/net.GraphML", GraphFormat::graphml},
        {"edges.txt", GraphFormat::edges},     {"Data.txt", GraphFormat::edges},
        {"graph", GraphFormat::edges},         {"-", GraphFormat::edges},
        {".csv", GraphFormat::edges},          {"dir.csv/edges", GraphFormat::edges},
        {"graph.dot.txt", GraphFormat::edges}, {"list.edges", GraphFormat::edges},
        {"net.xml", GraphFormat::edges},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatOfPath(c.path), c.format) << c.path;
    }
}

TEST(GraphFormat, FormatWordsReadBack) {
    for (const GraphFormat format : {GraphFormat::edges, GraphFormat::dot, GraphFormat::csv,
                                     GraphFormat::tsv, GraphFormat::graphml}) {
        // This round trip needs each format to have a row in the word table; without one,
        // formatWord would hit its assertion.
        EXPECT_EQ(formatNamed(formatWord(format)), format);
    }
    // "gv" stands apart from the loop because it does not read back as itself: formatWord gives
    // "dot" for the same format.
    EXPECT_EQ(formatNamed("gv"), GraphFormat::dot);
    EXPECT_EQ(formatNamed("DOT"), std::nullopt);
    EXPECT_EQ(formatNamed("xml"), std::nullopt);
    EXPECT_EQ(formatNamed(""), std::nullopt);
}

TEST(GraphFormat, ANameMustFitOneLineOfNamesTxt) {
    EXPECT_EQ(nameProblem("web server"), std::nullopt);
    // C3 AB and CE A3 are complete two-byte UTF-8 sequences, so the slower check runs and passes.
    // The tab between them is allowed, as only a line feed or a carriage return counts as a line
    // break.
    EXPECT_EQ(nameProblem("Zo\xC3\xAB\t\xCE\xA3"), std::nullopt);
    EXPECT_EQ(nameProblem(""), "an empty name");
    EXPECT_EQ(nameProblem("two\nlines"),
              "a name that holds a line break, which names.txt cannot keep");
    EXPECT_EQ(nameProblem("old\rMac"),
              "a name that holds a line break, which names.txt cannot keep");
    // In UTF-8 the byte E9 opens a three-byte sequence, and here nothing follows it.
    EXPECT_EQ(nameProblem("caf\xE9"), "a name that is not valid UTF-8");
}

// Each option reaches the reader of its format, and only that one.
TEST(GraphFormat, ReadsEachFormatWithItsOptions) {
    struct Case {
        const char* what;
        GraphFormat format;
        std::string text;
        GraphReadOptions options;
        std::vector<std::string> edges;
    };
    GraphReadOptions plain;
    GraphReadOptions labelled;
    labelled.label = "label";
    GraphReadOptions columns;
    // With the two column names swapped, the row a,b gives b -> a, a result that the default
    // columns would not give.
    columns.from = "to";
    columns.to = "from";
    GraphReadOptions headless;
    headless.header = false;
    // The expected edges stand in the sorted order that edgeLines gives, not in file order:
    // without a header the row from,to is read as an edge, yet it is listed after a -> b. In the
    // TSV row the comma stays inside the name a,1 because just the tab separates there.
    const std::vector<Case> cases = {
        {"DOT", GraphFormat::dot, "digraph { a [label=A]; a -> b }", plain, {"a -> b"}},
        {"DOT, labels", GraphFormat::dot, "digraph { a [label=A]; a -> b }", labelled, {"A -> b"}},
        {"CSV, columns by name", GraphFormat::csv, "from,to\na,b\n", columns, {"b -> a"}},
        {"CSV without a header",
         GraphFormat::csv,
         "from,to\na,b\n",
         headless,
         {"a -> b", "from -> to"}},
        {"TSV", GraphFormat::tsv, "from\tto\na,1\tb\n", plain, {"a,1 -> b"}},
        {"GraphML",
         GraphFormat::graphml,
         "<graphml><key id=\"label\" for=\"node\"/><graph edgedefault=\"directed\">"
         "<node id=\"a\"><data key=\"label\">A</data></node><edge source=\"a\" target=\"b\"/>"
         "</graph></graphml>",
         plain,
         {"a -> b"}},
        {"GraphML, labels",
         GraphFormat::graphml,
         "<graphml><key id=\"label\" for=\"node\"/><graph edgedefault=\"directed\">"
         "<node id=\"a\"><data key=\"label\">A</data></node><edge source=\"a\" target=\"b\"/>"
         "</graph></graphml>",
         labelled,
         {"A -> b"}},
    };
    for (const Case& c : cases) {
        NamedGraph graph;
        // Comparing the joined messages with an empty text, instead of counting the errors, makes
        // a failure print what the reader complained about.
        EXPECT_EQ(errorLines(readGraphIn(c.format, c.text, c.options, graph)), "") << c.what;
        EXPECT_EQ(edgeLines(graph), c.edges) << c.what;
    }
}

}  // namespace
}  // namespace loopfinder::names
