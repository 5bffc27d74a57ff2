/*
 * Checks readCsvGraph by the names, edges and errors it leaves. Files shaped like real exports are
 * compared with what Python's csv module reads from them, so python3 must be on the path; short
 * texts are compared with results written out by hand. Errors are compared as printed text, with
 * "f" for the file name, so a change to a message's wording, line or column shows up here too.
 */
#include "names/csv_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "names/graph_reading_test_support.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

struct CsvResult {
    std::vector<SourceError> errors;
    NamedGraph graph;
};

CsvResult readCsv(std::string_view text, const CsvOptions& options) {
    CsvResult result;
    result.errors = readCsvGraph(text, options, result.graph);
    return result;
}

// An empty `from` or `to` leaves the reader its defaults, the first and the second column; a
// number counts from 1, and other words are looked up in the header.
CsvOptions csvOptions(char separator, bool header, std::string from = "", std::string to = "") {
    CsvOptions options;
    options.separator = separator;
    options.header = header;
    options.from = std::move(from);
    options.to = std::move(to);
    return options;
}

// For each read, the edges that Python's csv module reads from the file with these options,
// "FROM -> TO" in file order, empty rows passed over as csv.DictReader passes them. One run for
// all: Python takes a while to start.
std::vector<std::vector<std::string>> pythonCsvEdges(
    const std::vector<std::pair<std::string, CsvOptions>>& reads) {
    // Each read takes five words and answers with a line "read", then one "edge FROM -> TO" line a
    // row. newline='' leaves line breaks to the csv module, and utf-8-sig drops a byte-order mark,
    // which would otherwise join the first field. An edge must fit on one line, so a fixture's
    // chosen columns may not hold line breaks.
    const std::string program =
        "import csv, sys\n"
        "words = sys.argv[1:]\n"
        "for k in range(0, len(words), 5):\n"
        "    path, separator, header, first, second = words[k:k + 5]\n"
        "    print('read')\n"
        "    with open(path, newline='', encoding='utf-8-sig') as f:\n"
        "        rows = [row for row in csv.reader(f, delimiter=separator) if row]\n"
        "    names = rows.pop(0) if header == '1' else []\n"
        "    def column(word, default):\n"
        "        return default if not word else int(word) - 1 if word.isdigit() else "
        "names.index(word)\n"
        "    a, b = column(first, 0), column(second, 1)\n"
        "    for row in rows:\n"
        "        print('edge ' + row[a] + ' -> ' + row[b])\n";
    std::string command = "python3 -c " + shellQuoted(program);
    for (const auto& [path, options] : reads) {
        // Quoting keeps an empty column name as a word of its own; dropped by the shell, it would
        // shift the groups of five that the program cuts its arguments into.
        command += " " + shellQuoted(path) + " " + shellQuoted(std::string(1, options.separator)) +
                   " " + (options.header ? "1" : "0") + " " + shellQuoted(options.from) + " " +
                   shellQuoted(options.to);
    }
    std::vector<std::vector<std::string>> edges;
    for (const std::string& line : commandLines(command)) {
        // A read without edges still gets its list, so lists and reads pair by index. A node named
        // "read" does no harm, since its line starts with "edge ", the five characters cut off
        // below.
        if (line == "read") {
            edges.emplace_back();
        } else if (!edges.empty()) {
            edges.back().push_back(line.substr(5));
        }
    }
    return edges;
}

// Exports shaped like real ones: Gephi's edge table (Windows line ends, quoted labels with
// commas, doubled quotes and a line break), a spreadsheet saved with a byte-order mark and a
// blank last line, a tab-separated import graph with quoted names, a list without a header.
TEST(CsvGraph, ReadsRealShapedExportsAsPythonsCsvModuleDoes) {
    struct Case {
        const char* fixture;
        CsvOptions options;
    };
    // The Gephi file is read three ways: by the default columns, with the ends swapped by name,
    // and with a column number beside a header name.
    const std::vector<Case> cases = {
        {"csv/gephi-edges.csv", csvOptions(',', true)},
        {"csv/gephi-edges.csv", csvOptions(',', true, "Target", "Source")},
        {"csv/gephi-edges.csv", csvOptions(',', true, "1", "Id")},
        {"csv/spreadsheet-bom.csv", csvOptions(',', true, "depends on", "name")},
        {"csv/imports.tsv", csvOptions('\t', true)},
        {"csv/no-header.csv", csvOptions(',', false)},
    };
    std::vector<std::pair<std::string, CsvOptions>> reads;
    for (const Case& c : cases) {
        reads.emplace_back(fixturePath(c.fixture), c.options);
    }
    const std::vector<std::vector<std::string>> python = pythonCsvEdges(reads);
    // A Python run that fails early shows up here as a wrong count, before python[k] is used.
    ASSERT_EQ(python.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string what =
            std::string(c.fixture) + " from " + c.options.from + " to " + c.options.to;
        const CsvResult read = readCsv(fixtureText(c.fixture), c.options);
        ASSERT_EQ(errorLines(read.errors), "") << what;
        std::vector<std::string> edges = python[k];
        // Without this, two readers that both found no edges would agree and pass.
        ASSERT_FALSE(edges.empty()) << what;
        // The nodes in order of first appearance, the "from" name of a row before its "to".
        std::vector<std::string> names;
        for (const std::string& edge : edges) {
            const std::size_t arrow = edge.find(" -> ");
            // In "a -> b" the arrow is at 1, so the names are the first character and what starts
            // at 5. A "from" name that itself held " -> " would be cut in the wrong place.
            for (const std::string& name : {edge.substr(0, arrow), edge.substr(arrow + 4)}) {
                if (std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(name);
                }
            }
        }
        // Sorting waits until the names are collected, as it loses the order of first appearance.
        // The graph's edges are expected sorted and each once, while Python prints a repeated row
        // again.
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        EXPECT_EQ(nodeNames(read.graph), names) << what;
        EXPECT_EQ(edgeLines(read.graph), edges) << what;
    }
}

TEST(CsvGraph, OnlyTheEdgeColumnsOfDataRowsBecomeNames) {
    struct Case {
        const char* what;
        std::string text;
        CsvOptions options;
        std::vector<std::string> names;
    };
    // Names are compared in order: with `from` as column 3 and `to` as column 1, the row x,y,z
    // gives z before x. Those numbers are not held against the header, which has two columns
    // there. The byte-order mark before a,b is a literal of its own because a hex escape runs on
    // through hex digits and would take in the a.
    const std::vector<Case> cases = {
        {"a header row is no edge", "source,target\na,b\n", csvOptions(',', true), {"a", "b"}},
        {"without a header, the first row is an edge",
         "source,target\na,b\n",
         csvOptions(',', false),
         {"source", "target", "a", "b"}},
        {"a byte-order mark before the header",
         "\xEF\xBB\xBFsource,target\na,b\n",
         csvOptions(',', true, "source", "target"),
         {"a", "b"}},
        {"a byte-order mark before a data row",
         "\xEF\xBB\xBF"
         "a,b\n",
         csvOptions(',', false),
         {"a", "b"}},
        {"other columns, quoted or not, with separators and line breaks",
         "w,from,x,to,y\n1,a,\"p, q\",b,\"two\nlines\"\n\"3\",b,,c\n",
         csvOptions(',', true, "from", "to"),
         {"a", "b", "c"}},
        {"columns by number, past the header's",
         "a,b\nx,y,z\n",
         csvOptions(',', true, "3", "1"),
         {"z", "x"}},
        {"quoted names: separators, doubled quotes, an empty quoted field beside",
         "\"a, b\",\"say \"\"hi\"\"\",\"\"\n",
         csvOptions(',', false),
         {"a, b", "say \"hi\""}},
        {"a quote inside an unquoted field is a quote",
         "5\" disk,drive\n",
         csvOptions(',', false),
         {"5\" disk", "drive"}},
        {"blanks belong to the field", " a , b \n", csvOptions(',', false), {" a ", " b "}},
        {"Windows line ends, empty lines, no line feed at the end",
         "a,b\r\n\r\n\nb,c\r\nc,a",
         csvOptions(',', false),
         {"a", "b", "c"}},
        {"TSV, commas in names", "a,1\tb,2\n", csvOptions('\t', false), {"a,1", "b,2"}},
        {"a header only", "from,to\r\n", csvOptions(',', true), {}},
    };
    for (const Case& c : cases) {
        const CsvResult read = readCsv(c.text, c.options);
        EXPECT_EQ(errorLines(read.errors), "") << c.what;
        EXPECT_EQ(nodeNames(read.graph), c.names) << c.what;
    }
}

TEST(CsvGraph, AnEdgeGivesTheLineWhereItsRowStarts) {
    const CsvResult read = readCsv("a,b,\"x\ny\"\nb,c\na,b\nc,c\n", csvOptions(',', false));
    const EdgeTally tally = edgeTally(read.graph);
    EXPECT_EQ(tally.repeated_edges, 1U);
    EXPECT_EQ(tally.first_repeat_line, 4U);
    EXPECT_EQ(tally.first_self_loop_line, 5U);
}

TEST(CsvGraph, EveryRowItCannotReadIsAnErrorAtItsPlace) {
    struct Case {
        const char* what;
        std::string text;
        CsvOptions options;
        // The complete output, so that an extra error fails the case as a missing one does.
        std::string errors;
    };
    // Columns count characters, not bytes: in the "not UTF-8" case the two bytes \xC3\xAB are one
    // character, which puts the bad byte at 8. A short row is marked just past its end, so the
    // five characters of x,"y" give 6. A quote never closed ends the reading, so the row after it
    // adds nothing. A named column without a header gives two errors, as both ends are looked up
    // before the reader gives up.
    const std::vector<Case> cases = {
        {"a row too short", "a,b,c\nx,y,z\nx\nx,\"y\"\n", csvOptions(',', true, "1", "3"),
         "f:3:2: a row of 1 column, but the edge's columns are 1 and 3\n"
         "f:4:6: a row of 2 columns, but the edge's columns are 1 and 3\n"},
        {"tabs read as CSV", "from\tto\nx\ty\n", csvOptions(',', true, "1", "2"),
         "f:2:4: a row of 1 column, but the edge's columns are 1 and 2 (is the file separated "
         "by tabs? TSV)\n"},
        {"commas read as TSV", "x,y\n", csvOptions('\t', false),
         "f:1:4: a row of 1 column, but the edge's columns are 1 and 2 (is the file separated "
         "by commas? CSV)\n"},
        {"a column the header does not name",
         "\xEF\xBB\xBF"
         "src,dst,w\na,b,1\n",
         csvOptions(',', true, "source", "dst"),
         "f:1:1: no column \"source\" in the header row (its columns: \"src\", \"dst\", \"w\")\n"},
        {"a header that names a column twice", "a,b,a\nx,y,z\n", csvOptions(',', true, "a", "b"),
         "f:1:1: the header names two columns \"a\": columns 1 and 3\n"},
        {"a named column without a header", "a,b\n", csvOptions(',', false, "a", "b"),
         "f:1:1: the column \"a\" is named, but the file is read without a header row to name "
         "it\nf:1:1: the column \"b\" is named, but the file is read without a header row to "
         "name it\n"},
        {"column 0", "a,b\n", csvOptions(',', false, "0", "2"),
         "f:1:1: no column 0: columns are numbered from 1\n"},
        {"one column for both ends", "a,b\nx,y\n", csvOptions(',', true, "b", "2"),
         "f:1:1: the edge's two ends are the same column, 2\n"},
        {"a quote never closed, at its opening", "a,b\nx,y\nz,\"w\nv,u\n", csvOptions(',', true),
         "f:3:3: a quoted field that is never closed\n"},
        {"text after a closing quote", "a,b\n\"x\"y,z\nc,d\n", csvOptions(',', true),
         "f:2:4: text after the closing quote of a field (a quote inside a quoted field is "
         "written twice)\n"},
        {"a lone carriage return", "a,b\rc,d\n", csvOptions(',', false),
         "f:1:4: a carriage return without a line feed (a line ends with a line feed, or a "
         "carriage return and a line feed)\n"},
        {"not UTF-8", "a,b\nZo\xC3\xAB caf\xE9,x\n\"caf\xE9\",x\n", csvOptions(',', true),
         "f:2:8: invalid UTF-8 byte 0xE9 (column 1)\nf:3:5: invalid UTF-8 byte 0xE9 (column 1)\n"},
        {"an empty name", "a,b\n,x\nx,\"\"\n", csvOptions(',', true),
         "f:2:1: an empty name (column 1)\nf:3:3: an empty name (column 2)\n"},
        {"a name with a line break", "a,b\n\"two\nlines\",x\n", csvOptions(',', true),
         "f:2:1: a name that holds a line break, which names.txt cannot keep (column 1)\n"},
    };
    for (const Case& c : cases) {
        const CsvResult read = readCsv(c.text, c.options);
        EXPECT_EQ(errorLines(read.errors), c.errors) << c.what;
    }
}

TEST(CsvGraph, AddsNoEdgeAfterAnError) {
    // The first row is already in the graph when the short second one fails; d,e is still read, so
    // that its own errors would be found, but it is not added.
    const CsvResult read = readCsv("a,b\nc\nd,e\n", csvOptions(',', false));
    EXPECT_EQ(read.errors.size(), 1U);
    EXPECT_EQ(edgeLines(read.graph), (std::vector<std::string>{"a -> b"}));
}

TEST(CsvGraph, StopsAfterAHundredErrors) {
    std::string text = "a,b\n";
    for (int row = 0; row < 1000; ++row) {
        text += "x\n";
    }
    const CsvResult read = readCsv(text, csvOptions(',', true));
    ASSERT_EQ(read.errors.size(), 101U);
    EXPECT_EQ(errorText("f", read.errors.back()), "f:101:2: too many errors; reading stops here");
}

}  // namespace
}  // namespace loopfinder::names
