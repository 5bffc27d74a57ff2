/*
 * Runs DOT texts through readDotGraph and compares the names, edges and errors that come out with
 * expected ones. One test takes its expectations from the gvpr program, which must therefore be
 * installed where the tests run; the others hold theirs in tables of small inputs. Each read goes
 * through readDot into a fresh graph, and the support functions turn graph and errors into plain
 * lists and text for the comparison. Node names are compared in order, edges as a sorted list. The
 * last test checks what lasts between reads: the parser's global state and the process-wide error
 * handler.
 */
#include "names/dot_graph.h"

#include <cgraph.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "names/graph_reading_test_support.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

// Errors and graph are kept together because the failure tests need both: the messages, and the
// proof that the graph stayed without nodes.
struct DotResult {
    std::vector<SourceError> errors;
    NamedGraph graph;
};

// The graph starts out new for each call, so nothing in a result can come from an earlier read.
// `label` names the attribute that nodes take their names from.
DotResult readDot(std::string_view text, std::string label = "") {
    DotResult result;
    DotOptions options;
    options.label_attribute = std::move(label);
    result.errors = readDotGraph(text, options, result.graph);
    return result;
}

// Real DOT files, read as gvpr reads them: the nodes in gvpr's order, which is the order of
// first appearance, and its edges, an undirected graph's both ways. The fixtures: the output of
// `apt-cache dotty libc6`, of `cmake --graphviz` on a small project (its legend included), a
// graph with most of the language and `dot -Tcanon` of it, an undirected and a strict graph.
TEST(DotGraph, ReadsRealFilesAsGvprDoes) {
    const char* const fixtures[] = {"apt-cache-dotty-libc6.gv", "cmake-graphviz.gv", "language.gv",
                                    "language-canon.gv",        "undirected.gv",     "strict.gv"};
    // BEG_G runs before the graph's nodes and edges are visited, so the "directed" line comes
    // first and the loop below knows the graph's kind before it meets an edge. The word at the
    // start of each line tells the three kinds of output apart.
    const std::string program =
        "BEG_G { printf(\"directed %d\\n\", isDirect($G)); } "
        "N { printf(\"node %s\\n\", name); } "
        "E { printf(\"edge %s -> %s\\n\", tail.name, head.name); }";
    for (const char* fixture : fixtures) {
        const std::string name = std::string("dot/") + fixture;
        const DotResult read = readDot(fixtureText(name));
        // An assertion, not an expectation: after a failed read the comparisons below would only
        // add noise. It ends the whole test, so the fixtures after this one are not tried.
        ASSERT_EQ(errorLines(read.errors), "") << name;
        std::vector<std::string> nodes;
        std::vector<std::string> edges;
        bool directed = true;
        for (const std::string& line :
             commandLines("gvpr " + shellQuoted(program) + " " + fixturePath(name))) {
            if (line.starts_with("directed ")) {
                directed = line == "directed 1";
            } else if (line.starts_with("node ")) {
                // "node " and "edge " are both five characters long, so what follows is the name,
                // or the edge, exactly as gvpr printed it, blanks included.
                nodes.push_back(line.substr(5));
            } else if (line.starts_with("edge ")) {
                const std::string edge = line.substr(5);
                edges.push_back(edge);
                const std::size_t arrow = edge.find(" -> ");
                const std::string tail = edge.substr(0, arrow);
                const std::string head = edge.substr(arrow + 4);
                // gvpr prints an undirected edge once, while the reader gives it both ways, so the
                // reverse is added here: "a -> b" also yields "b -> a". A self loop is its own
                // reverse and is left alone.
                if (!directed && tail != head) {
                    edges.push_back(head + " -> " + tail);
                }
            }
        }
        // gvpr's edges come in its own order and name parallel edges more than once. Sorting
        // brings equal lines together, which std::unique needs, and leaves the form edgeLines is
        // compared in: sorted, each edge once. The nodes are not sorted, since their order is part
        // of what is tested.
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // Catches a gvpr run that printed no edges, which would leave nothing to compare with.
        EXPECT_FALSE(edges.empty()) << name;
        EXPECT_EQ(nodeNames(read.graph), nodes) << name;
        EXPECT_EQ(edgeLines(read.graph), edges) << name;
    }
}

// None of the language's other parts becomes a name or an edge.
TEST(DotGraph, OnlyNodesAndEdgesBecomeNamesAndEdges) {
    // `names` must stand in order of first appearance, as it is compared as it is; `edges` may be
    // in any order, as a copy is sorted before the comparison.
    struct Case {
        const char* what;
        std::string dot;
        std::vector<std::string> names;
        std::vector<std::string> edges;
    };
    // An edge whose end is a subgraph stands for one edge per node in it: "{r s} -> t" gives r ->
    // t and s -> t. Names come without their DOT quoting: "con" + "cat" is the one name concat,
    // and a backslash before a line feed in a quoted name vanishes together with the feed.
    const std::vector<Case> cases = {
        {"a node statement is a node without edges",
         "digraph { \"dpkg\" [shape=diamond]; a -> b; lonely }",
         {"dpkg", "a", "b", "lonely"},
         {"a -> b"}},
        {"default statements and attribute lists",
         "digraph G { graph [rankdir=LR]; node [shape=box]; edge [color=red]; rankdir=LR;\n"
         "  a -> b [weight=2, label=\"x -> y\"]; }",
         {"a", "b"},
         {"a -> b"}},
        {"a chain",
         "digraph { a -> b -> c -> a }",
         {"a", "b", "c"},
         {"a -> b", "b -> c", "c -> a"}},
        {"subgraphs and clusters, as nodes and as edge ends",
         "digraph { subgraph cluster_x { label=\"x\"; x1 -> x2 } {r s} -> t; u -> {v w} }",
         {"x1", "x2", "r", "s", "t", "u", "v", "w"},
         {"r -> t", "s -> t", "u -> v", "u -> w", "x1 -> x2"}},
        {"ports and compass points",
         "digraph { a:n -> b:p1:sw; b:e -> a }",
         {"a", "b"},
         {"a -> b", "b -> a"}},
        {"an HTML id, quoted and concatenated ids",
         "digraph { <<b>x</b>> -> \"y \\\"z\\\"\"; \"con\" + \"cat\" -> -1.5 }",
         {"<b>x</b>", "y \"z\"", "concat", "-1.5"},
         {"<b>x</b> -> y \"z\"", "concat -> -1.5"}},
        {"an undirected graph goes both ways, its self loop once",
         "graph { a -- b -- c; a -- a }",
         {"a", "b", "c"},
         {"a -> a", "a -> b", "b -> a", "b -> c", "c -> b"}},
        {"a strict graph keeps an edge once",
         "strict digraph { a -> b; a -> b; b -> a }",
         {"a", "b"},
         {"a -> b", "b -> a"}},
        {"a byte-order mark, comments and a preprocessor line",
         "\xEF\xBB\xBF# 1 \"made.gv\"\n/* made */ digraph { // by hand\n  a -> b # and so on\n}\n",
         {"a", "b"},
         {"a -> b"}},
        {"Unicode names, a line continued",
         "digraph { Zo\xC3\xAB -> \"\xCE\xA3\\\n\xCE\xA3\" }",
         {"Zo\xC3\xAB", "\xCE\xA3\xCE\xA3"},
         {"Zo\xC3\xAB -> \xCE\xA3\xCE\xA3"}},
    };
    for (const Case& c : cases) {
        const DotResult read = readDot(c.dot);
        EXPECT_EQ(errorLines(read.errors), "") << c.what;
        EXPECT_EQ(nodeNames(read.graph), c.names) << c.what;
        std::vector<std::string> edges = c.edges;
        std::sort(edges.begin(), edges.end());
        EXPECT_EQ(edgeLines(read.graph), edges) << c.what;
    }
}

// Four edge statements: a -> b three times and b -> b once. That makes two different edges, two
// repeats (the second and third a -> b) and one self loop, which also counts among the different
// edges, so edges and repeats add up to the four statements.
TEST(DotGraph, RepeatedEdgesAndSelfLoopsAreCountedAsInAnEdgeList) {
    const DotResult read = readDot("digraph { a -> b; a -> b; b -> b; a -> b }");
    const EdgeTally tally = edgeTally(read.graph);
    EXPECT_EQ(tally.edges, 2U);
    EXPECT_EQ(tally.repeated_edges, 2U);
    EXPECT_EQ(tally.self_loops, 1U);
}

// CMake names its nodes node0, node1, ... and puts the target in the label.
TEST(DotGraph, NamesFromTheLabelAttributeWhereANodeHasOne) {
    const DotResult cmake = readDot(fixtureText("dot/cmake-graphviz.gv"), "label");
    ASSERT_EQ(errorLines(cmake.errors), "");
    const std::vector<std::string> names = nodeNames(cmake.graph);
    // Only the last seven names are compared, in the file's order, so the fixture must have at
    // least seven nodes and end with these targets. A regenerated fixture may need a new list
    // here.
    const std::vector<std::string> targets(names.end() - 7, names.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"app", "core", "m", "util", "plugin_iface",
                                                 "pthread", "plugin"}));
    const std::vector<std::string> edges = edgeLines(cmake.graph);
    // Looks for these four edges only; others in the fixture do not fail the test. Finding them
    // under target names shows that edges follow the label too, not the node0, node1 ids.
    for (const char* edge :
         {"app -> core", "core -> util", "plugin -> core", "plugin_iface -> util"}) {
        EXPECT_NE(std::find(edges.begin(), edges.end(), edge), edges.end()) << edge;
    }

    struct Case {
        const char* what;
        std::string dot;
        std::string attribute;
        std::vector<std::string> names;
    };
    // In the second case the default label "\N!" is filled in per node, giving a! and b!, while c
    // has its own label and is named C. A missing or empty label falls back to the node's name, so
    // labelled and unlabelled nodes can stand in one graph.
    const std::vector<Case> cases = {
        {"no label: the node name", "digraph { a [label=\"A\"]; a -> b }", "label", {"A", "b"}},
        {"\\N stands for the node name, in defaults too",
         "digraph { node [label=\"\\N!\"]; a -> b; c [label=\"C\"] }",
         "label",
         {"a!", "b!", "C"}},
        {"an empty label: the node name",
         "digraph { a [label=\"\"]; a -> b }",
         "label",
         {"a", "b"}},
        {"another attribute",
         "digraph { a [tooltip=\"first\"]; a -> b }",
         "tooltip",
         {"first", "b"}},
        {"an attribute no node has", "digraph { a -> b }", "label", {"a", "b"}},
    };
    for (const Case& c : cases) {
        const DotResult read = readDot(c.dot, c.attribute);
        EXPECT_EQ(errorLines(read.errors), "") << c.what;
        EXPECT_EQ(nodeNames(read.graph), c.names) << c.what;
    }
}

TEST(DotGraph, AnInputItCannotReadIsAnErrorAtItsPlaceAndAddsNothing) {
    // `errors` is the complete expected text, one line per error as "f:line:column: message", so
    // an additional error fails the case as much as a missing one.
    struct Case {
        const char* what;
        std::string dot;
        std::string label;
        std::string errors;
    };
    // Columns count from 1: in "  c -> ;" the semicolon is the eighth character, hence 3:8. An
    // unclosed string is placed at its opening quote, and a label clash at the second node, n1.
    // The NUL case gives its length, 23, because a string made from the bare literal would stop at
    // the NUL. The messages quoted from Graphviz are its own wording and can change with its
    // version.
    const std::vector<Case> cases = {
        {"a syntax error", "digraph {\n  a -> b;\n  c -> ;\n}\n", "",
         "f:3:8: Graphviz: syntax error near ';'\n"},
        {"an edge operator of the other kind", "digraph {\n  a -- b\n}\n", "",
         "f:2:5: Graphviz: syntax error near '--'\n"},
        {"a quoted string never closed", "digraph {\n  a -> b\n  \"c -> d\n}\n", "",
         "f:3:3: Graphviz: syntax error scanning a quoted string (missing endquote? longer "
         "than 16384?)\n"},
        {"a number run into a name, which Graphviz splits", "digraph {\n  1a -> b\n}\n", "",
         "f:2:3: Graphviz: syntax ambiguity - badly delimited number '1a' splits into two "
         "tokens\n"},
        {"not UTF-8", "digraph { caf\xE9 -> b }", "",
         "f:1:14: invalid UTF-8 byte 0xE9 (a DOT file is read as UTF-8)\n"},
        {"a NUL byte", std::string("digraph {\n \"a\0b\" -> c }", 23), "", "f:2:4: a NUL byte\n"},
        {"two graphs", "digraph { a -> b }\ndigraph two {\n c -> d }\n", "",
         "f:2:1: a second graph; a DOT file for loopfinder-names holds one\n"},
        {"a second graph that is not DOT", "digraph { a -> b }\ndigraph { c -> ; }\n", "",
         "f:2:16: Graphviz: syntax error near ';'\n"
         "f:2:1: a second graph; a DOT file for loopfinder-names holds one\n"},
        {"no graph", "/* nothing */\n", "",
         "f:1:1: no graph: a DOT file starts with \"digraph\" or \"graph\"\n"},
        {"an empty name", "digraph {\n  \"\" -> a\n}\n", "", "f:2:3: an empty name\n"},
        {"a name with a line break", "digraph {\n  \"two\nlines\" -> a\n}\n", "",
         "f:2:3: a name that holds a line break, which names.txt cannot keep\n"},
        {"two nodes with one label", "digraph {\n  n0 [label=x];\n  n1 [label=x];\n n0 -> n1\n}\n",
         "label", "f:3:3: nodes n0 and n1 are both named x: they would be one node\n"},
    };
    for (const Case& c : cases) {
        const DotResult read = readDot(c.dot, c.label);
        EXPECT_EQ(errorLines(read.errors), c.errors) << c.what;
        // Several cases have good edges before the error, such as a -> b in the first, so a count
        // of zero shows that they were held back too.
        EXPECT_EQ(nodeCount(read.graph), 0U) << c.what;
    }
}

// Drops the message. What matters is its address, by which the test below recognizes the handler
// it installed.
int keepMessage(char* /*message*/) {
    return 0;
}

// cgraph's parser lives in globals: a failed read must leave nothing behind for the next one,
// nor take over the process's error handler.
TEST(DotGraph, LeavesGraphvizAsItFoundIt) {
    // agseterrf installs a handler and returns the one it replaces, so `before` is what has to be
    // put back at the end.
    const agusererrf before = agseterrf(keepMessage);
    // The failures differ on purpose: this one ends inside a quoted string, the next in a second
    // graph after a complete first one. The read after them must still count lines from 1 to
    // report 3:8, and the last one must succeed.
    EXPECT_FALSE(readDot("digraph {\n a -> \"b\n").errors.empty());
    EXPECT_FALSE(readDot("digraph { a -> b }\n digraph { c -> ; }").errors.empty());
    const DotResult after = readDot("digraph {\n  x -> y\n  y -> ; }");
    EXPECT_EQ(errorLines(after.errors), "f:3:8: Graphviz: syntax error near ';'\n");
    const DotResult good = readDot("digraph { x -> y }");
    EXPECT_EQ(errorLines(good.errors), "");
    EXPECT_EQ(edgeLines(good.graph), (std::vector<std::string>{"x -> y"}));
    // One call does two jobs: it restores the handler from before the test, and its return value
    // is the handler in force until now, which is keepMessage only if the reads put it back.
    EXPECT_EQ(agseterrf(before), keepMessage);
}

}  // namespace
}  // namespace loopfinder::names
