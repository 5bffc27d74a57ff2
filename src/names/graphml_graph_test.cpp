/*
 * Checks the GraphML reader in two ways: against NetworkX, run on the same fixture files, and
 * against expected names, edges and error lines for small documents written in the tests. Each
 * test passes its text through readGraphml and compares plain strings, with edges sorted and nodes
 * in id order. The table tests carry a short description in each case, printed when it fails. The
 * comparison with NetworkX needs python3 with networkx installed, and fails without it.
 */
#include "names/graphml_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "names/graph_reading_test_support.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

// Keeps the errors beside the graph, so that a test can also check that a failed reading left the
// graph empty.
struct GraphmlResult {
    std::vector<SourceError> errors;
    NamedGraph graph;
};

// Starts each reading from an empty graph. Without a label key the names are the node ids.
GraphmlResult readGraphml(std::string_view text, std::string label_key = "") {
    GraphmlResult result;
    GraphmlOptions options;
    options.label_key = std::move(label_key);
    result.errors = readGraphmlGraph(text, options, result.graph);
    return result;
}

// A graph as GraphML with the usual header, `body` being its keys and its graph.
std::string graphml(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n" +
           std::string(body) + "</graphml>\n";
}

// Files as NetworkX, Gephi and yEd write them (yEd's with a group node holding a graph), read
// as networkx.read_graphml reads them: its nodes in its order, its edges, an undirected
// graph's both ways.
TEST(GraphmlGraph, ReadsRealShapedFilesAsNetworkxDoes) {
    // These paths serve three times: as arguments for the script, as keys of the maps below once
    // fixturePath has completed them, and as the files given to the reader.
    const char* const fixtures[] = {"graphml/networkx-digraph.graphml",
                                    "graphml/networkx-graph.graphml", "graphml/gephi.graphml",
                                    "graphml/yed-groups.graphml"};
    // One run for all: importing NetworkX takes seconds.
    const std::string program =
        "import sys, networkx\n"
        "for path in sys.argv[1:]:\n"
        "    print('file ' + path)\n"
        "    g = networkx.read_graphml(path)\n"
        "    for n in g.nodes:\n"
        "        print('node ' + n)\n"
        "    for a, b in g.edges():\n"
        "        print('edge ' + a + ' -> ' + b)\n"
        "        if not g.is_directed() and a != b:\n"
        "            print('edge ' + b + ' -> ' + a)\n";
    // The program and each path are quoted, since the script holds line breaks, quotes and
    // brackets that the shell would otherwise act on.
    std::string command = "python3 -c " + shellQuoted(program);
    for (const char* fixture : fixtures) {
        command += " " + shellQuoted(fixturePath(fixture));
    }
    // Keyed by the path the script prints, which is the fixturePath it was given, so one output
    // can be split among the files.
    std::map<std::string, std::vector<std::string>> nodes;
    std::map<std::string, std::vector<std::string>> edges;
    std::string path;
    for (const std::string& line : commandLines(command)) {
        // The script's three prefixes, "file ", "node " and "edge ", are all five characters long,
        // so substr(5) fits each. A file line comes before the lines that belong to it and sets
        // `path` for them.
        if (line.starts_with("file ")) {
            path = line.substr(5);
        } else {
            (line.starts_with("node ") ? nodes : edges)[path].push_back(line.substr(5));
        }
    }
    for (const char* fixture : fixtures) {
        const GraphmlResult read = readGraphml(fixtureText(fixture));
        // An assertion rather than an expectation: with errors the graph is empty, and the
        // comparisons below would only add noise.
        ASSERT_EQ(errorLines(read.errors), "") << fixture;
        std::vector<std::string>& expected = edges[fixturePath(fixture)];
        // NetworkX lists edges in its own order while edgeLines sorts them. The nodes are left
        // unsorted on purpose, because their order is part of what is tested.
        std::sort(expected.begin(), expected.end());
        // Guards against agreement on nothing, for instance when the paths printed by the script
        // do not match the keys looked up here.
        ASSERT_FALSE(expected.empty()) << fixture;
        EXPECT_EQ(nodeNames(read.graph), nodes[fixturePath(fixture)]) << fixture;
        EXPECT_EQ(edgeLines(read.graph), expected) << fixture;
    }
}

// Runs the ways of finding a label key: by id, by attr.name and through yEd's node graphics. Nodes
// without a text for the key are expected to keep their ids, so one list can mix labels and ids.
TEST(GraphmlGraph, NamesFromADataKeyWhereANodeHasIt) {
    struct Case {
        const char* what;
        std::string fixture;
        std::string key;
        std::vector<std::string> names;
    };
    // The names are in id order, which is document order for declared nodes. In yEd's file a group
    // comes before its members, so "backend" stands ahead of "database" and "cache".
    const std::vector<Case> cases = {
        {"Gephi's label key, by its id",
         "graphml/gephi.graphml",
         "label",
         {"os", "posixpath", "genericpath", "stat"}},
        {"NetworkX's key, by its attr.name; ids where a node has none",
         "graphml/networkx-graph.graphml",
         "label",
         {"C library", "libgcc-s1", "gcc-12-base", "tar", "\xCE\xA3"}},
        {"NetworkX's key, by its id",
         "graphml/networkx-graph.graphml",
         "d0",
         {"C library", "libgcc-s1", "gcc-12-base", "tar", "\xCE\xA3"}},
        {"yEd's node labels, a group's too",
         "graphml/yed-groups.graphml",
         "label",
         {"web server", "backend", "database", "cache"}},
        {"another key for nodes, by attr.name",
         "graphml/yed-groups.graphml",
         "url",
         {"n0", "n1", "n1::n0", "n1::n1"}},
    };
    for (const Case& c : cases) {
        const GraphmlResult read = readGraphml(fixtureText(c.fixture), c.key);
        EXPECT_EQ(errorLines(read.errors), "") << c.what;
        EXPECT_EQ(nodeNames(read.graph), c.names) << c.what;
    }
    // Edges refer to nodes by id in the file, so this checks that their ends are turned into
    // labels too, in a nested graph as well.
    const GraphmlResult yed = readGraphml(fixtureText("graphml/yed-groups.graphml"), "label");
    EXPECT_EQ(edgeLines(yed.graph),
              (std::vector<std::string>{"cache -> web server", "database -> cache",
                                        "web server -> database"}));
}

// Nothing but nodes and edges becomes a name or an edge: not data, keys, ports, other
// namespaces' elements, nor a second graph.
TEST(GraphmlGraph, OnlyNodesAndEdgesOfTheFirstGraphBecomeNamesAndEdges) {
    // `names` must be in id order, while `edges` may be in any order because the loop below sorts
    // a copy.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<std::string> edges;
    };
    // The cases cover what is skipped, how direction is decided and how Expat decodes text. In the
    // one with undeclared ends the edge comes first in the document, yet "a" precedes "x", because
    // declared nodes are added before the ends that only edges mention.
    const std::vector<Case> cases = {
        {"data, ports, a description and a second graph",
         graphml(
             "<key id=\"w\" for=\"edge\" attr.name=\"weight\"><default>1</default></key>\n"
             "<graph id=\"G\" edgedefault=\"directed\"><desc>a graph</desc>\n"
             "<node id=\"a\"><port name=\"p\"/></node><node id=\"b\"/>\n"
             "<edge source=\"a\" target=\"b\" sourceport=\"p\"><data key=\"w\">2</data></edge>\n"
             "</graph>\n<graph edgedefault=\"directed\"><node id=\"x\"/></graph>\n"),
         {"a", "b"},
         {"a -> b"}},
        {"an undirected graph both ways, its self loop once",
         graphml("<graph edgedefault=\"undirected\"><node id=\"a\"/><node id=\"b\"/>"
                 "<edge source=\"a\" target=\"b\"/><edge source=\"b\" target=\"b\"/></graph>"),
         {"a", "b"},
         {"a -> b", "b -> a", "b -> b"}},
        {"an edge's own direction over its graph's",
         graphml("<graph edgedefault=\"undirected\"><edge source=\"a\" target=\"b\" "
                 "directed=\"true\"/></graph>"),
         {"a", "b"},
         {"a -> b"}},
        {"an undirected edge in a directed graph",
         graphml("<graph edgedefault=\"directed\"><edge source=\"a\" target=\"b\" "
                 "directed=\"false\"/><edge source=\"b\" target=\"c\"/></graph>"),
         {"a", "b", "c"},
         {"a -> b", "b -> a", "b -> c"}},
        {"ends that no node declares, after the nodes",
         graphml("<graph edgedefault=\"directed\"><edge source=\"x\" target=\"a\"/>"
                 "<node id=\"a\"/></graph>"),
         {"a", "x"},
         {"x -> a"}},
        {"GraphML without its namespace, entities, CDATA",
         "<graphml><graph edgedefault=\"directed\"><node id=\"a &amp; b\"/>"
         "<edge source=\"a &amp; b\" target=\"c&#233;\"/></graph></graphml>",
         {"a & b", "c\xC3\xA9"},
         {"a & b -> c\xC3\xA9"}},
        {"a byte-order mark, Latin-1 turned into UTF-8",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><graphml><graph edgedefault=\"directed\">"
         "<edge source=\"a\" target=\"b\"/></graph></graphml>",
         {"a", "b"},
         {"a -> b"}},
        {"Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><graphml><graph "
         "edgedefault=\"directed\"><edge source=\"caf\xE9\" target=\"b\"/></graph></graphml>",
         {"caf\xC3\xA9", "b"},
         {"caf\xC3\xA9 -> b"}},
    };
    for (const Case& c : cases) {
        const GraphmlResult read = readGraphml(c.text);
        EXPECT_EQ(errorLines(read.errors), "") << c.what;
        EXPECT_EQ(nodeNames(read.graph), c.names) << c.what;
        // The case is const, so its edges are copied before they are sorted to match edgeLines.
        std::vector<std::string> edges = c.edges;
        std::sort(edges.begin(), edges.end());
        EXPECT_EQ(edgeLines(read.graph), edges) << c.what;
    }
}

// Each case gives the complete error text, so an extra error fails it as surely as a missing one.
TEST(GraphmlGraph, AnInputItCannotReadIsAnErrorAtItsPlaceAndAddsNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::string key;
        std::string errors;
    };
    // The columns can be counted from the text. The graph tag with edgedefault="directed" is 30
    // characters, so an element right after it starts at column 31. In the case with "Zoë" the
    // first node tag has 16 characters and the next starts at 47; counted in bytes it would be 48,
    // as ë takes two in UTF-8.
    const std::vector<Case> cases = {
        {"not XML", graphml("<graph edgedefault=\"directed\">\n  <node id=\"a\">\n</graph>\n"), "",
         "f:5:3: XML: mismatched tag\n"},
        {"no graph", graphml(""), "", "f:1:1: no <graph> element in the <graphml> element\n"},
        {"empty", "", "", "f:1:1: XML: no element found\n"},
        {"no edgedefault", graphml("<graph>\n<edge source=\"a\" target=\"b\"/></graph>"), "",
         "f:3:1: a graph without edgedefault: say whether its edges are \"directed\" or "
         "\"undirected\"\n"},
        {"an edge without a target",
         graphml("<graph edgedefault=\"directed\">\n  <edge source=\"a\"/></graph>"), "",
         "f:4:3: an edge without a source and a target\n"},
        {"a node without an id", graphml("<graph edgedefault=\"directed\"><node/></graph>"), "",
         "f:3:31: a node without an id\n"},
        {"columns in characters",
         graphml("<graph edgedefault=\"directed\"><node id=\"Zo\xC3\xAB\"/><node/></graph>"), "",
         "f:3:47: a node without an id\n"},
        {"a node declared twice",
         graphml("<graph edgedefault=\"directed\">\n<node id=\"a\"/>\n<node id=\"a\"/></graph>"),
         "", "f:5:1: node a declared again (first at line 4)\n"},
        {"a hyperedge",
         graphml("<graph edgedefault=\"directed\"><hyperedge><endpoint node=\"a\"/></hyperedge>"
                 "</graph>"),
         "", "f:3:31: a hyperedge, which joins more than two nodes, is not read\n"},
        {"a label key that no key declares",
         graphml("<key id=\"d0\" for=\"node\" attr.name=\"name\"/>\n<key id=\"d1\" for=\"edge\" "
                 "attr.name=\"label\"/>\n<graph edgedefault=\"directed\"/>"),
         "label",
         "f:5:1: no key label for nodes before the graph (the keys for nodes: d0 (name))\n"},
        {"two nodes with one label",
         graphml("<key id=\"k\" for=\"node\"/><graph edgedefault=\"directed\">\n"
                 "<node id=\"a\"><data key=\"k\">x</data></node>\n"
                 "<node id=\"b\"><data key=\"k\">x</data></node></graph>"),
         "k", "f:5:1: nodes a and b are both named x: they would be one node\n"},
        {"an empty id", graphml("<graph edgedefault=\"directed\">\n<node id=\"\"/></graph>"), "",
         "f:4:1: an empty name (node )\n"},
        {"a name with a line break",
         graphml(
             "<graph edgedefault=\"directed\">\n<edge source=\"a&#10;b\" target=\"c\"/></graph>"),
         "", "f:4:1: a name that holds a line break, which names.txt cannot keep (node a\nb)\n"},
    };
    for (const Case& c : cases) {
        const GraphmlResult read = readGraphml(c.text, c.key);
        EXPECT_EQ(errorLines(read.errors), c.errors) << c.what;
        // An error must leave nothing behind, even where valid nodes came before it, as in the
        // cases of the repeated id and the shared label.
        EXPECT_EQ(nodeCount(read.graph), 0U) << c.what;
    }
}

// Expat's default limits on entity expansion stop a "billion laughs" file.
TEST(GraphmlGraph, AnEntityBombIsAnError) {
    // The first entity holds ten letters, and each of the ten that follow, b to k, refers ten
    // times to the one before. Expanded in full, b has 100 letters, c has 1000, and k would have
    // 10 to the power of 11.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE graphml [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    std::string previous = "a";
    for (char name = 'b'; name <= 'k'; ++name) {
        text += std::string("<!ENTITY ") + name + " \"";
        for (int k = 0; k < 10; ++k) {
            text += "&" + previous + ";";
        }
        text += "\">\n";
        // Set after the definition is complete, so that each entity refers to its predecessor and
        // never to itself.
        previous = std::string(1, name);
    }
    // The reference is in an attribute, so Expat has to expand it before startElement can be
    // called for the node.
    text += "]>\n<graphml><graph edgedefault=\"directed\"><node id=\"&k;\"/></graph></graphml>\n";
    const GraphmlResult read = readGraphml(text);
    // Stops the test unless there is exactly one error, which also makes the index below valid.
    ASSERT_EQ(read.errors.size(), 1U);
    // Only the prefix that the reader adds is checked, because the rest of the message is Expat's
    // own wording.
    EXPECT_NE(read.errors[0].message.find("XML: "), std::string::npos);
}

}  // namespace
}  // namespace loopfinder::names
