/*
 * Picks a graph format from a path or a word, hands the text to that format's reader and judges
 * node names. One table of words serves both directions: a path's extension, lowered, is looked up
 * in it just as a --format word is, and a format is turned back into a word from it. The dispatch
 * copies out of the common options just the fields that its reader takes, so an option meant for
 * another format has no effect there.
 */
#include "names/graph_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "common/invariant.h"
#include "graph_input/utf8_check.h"
#include "names/csv_graph.h"
#include "names/dot_graph.h"
#include "names/graphml_graph.h"

namespace loopfinder::names {
namespace {

struct FormatWord {
    std::string_view word;
    GraphFormat format;
};

// The order counts: the search from format to word stops at the first match, so "dot" must stay
// ahead of "gv" for messages to say dot. The size must equal the number of rows, as a larger one
// would add a row with an empty word, which an empty extension or --format word would then match.
constexpr std::array<FormatWord, 6> kFormatWords = {{{"edges", GraphFormat::edges},
                                                     {"dot", GraphFormat::dot},
                                                     {"gv", GraphFormat::dot},
                                                     {"csv", GraphFormat::csv},
                                                     {"tsv", GraphFormat::tsv},
                                                     {"graphml", GraphFormat::graphml}}};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, and a plain char that holds a byte from 0x80 up may be negative.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

GraphFormat formatOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // Cutting off the directories first keeps their dots out of the search: "dir.csv/edges" leaves
    // "edges", which has no dot and so is an edge list.
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    // A name that only starts with a dot (".csv") is a hidden file without an extension.
    if (dot == std::string_view::npos || dot == 0) {
        return GraphFormat::edges;
    }
    const std::string extension = lowerCase(file.substr(dot + 1));
    // "edges" is a --format word, not an extension that says anything.
    if (extension == "edges") {
        return GraphFormat::edges;
    }
    return formatNamed(extension).value_or(GraphFormat::edges);
}

// Compares exactly, so "DOT" gives nothing here, while "cmake.GV" is known by its path because
// formatOfPath lowers the extension first.
std::optional<GraphFormat> formatNamed(std::string_view word) {
    for (const FormatWord& known : kFormatWords) {
        if (known.word == word) {
            return known.format;
        }
    }
    return std::nullopt;
}

std::string_view formatWord(GraphFormat format) {
    for (const FormatWord& known : kFormatWords) {
        if (known.format == format) {
            return known.word;
        }
    }
    // Reached only by a format that has no row in the table, so a new format needs one.
    LOOPFINDER_ASSERT(false);
    return {};
}

std::vector<SourceError> readGraphIn(GraphFormat format, std::string_view text,
                                     const GraphReadOptions& options, NamedGraph& graph) {
    switch (format) {
        case GraphFormat::dot: {
            DotOptions dot;
            dot.label_attribute = options.label;
            return readDotGraph(text, dot, graph);
        }
        case GraphFormat::csv:
        case GraphFormat::tsv: {
            CsvOptions csv;
            csv.separator = format == GraphFormat::csv ? ',' : '\t';
            csv.header = options.header;
            csv.from = options.from;
            csv.to = options.to;
            return readCsvGraph(text, csv, graph);
        }
        case GraphFormat::graphml: {
            GraphmlOptions graphml;
            graphml.label_key = options.label;
            return readGraphmlGraph(text, graphml, graph);
        }
        case GraphFormat::edges:
            break;
    }
    // The plain edge list ends up here too: the caller must branch to readEdgeListGraph before
    // this call, as readGraph does.
    LOOPFINDER_ASSERT(false);
    return {};
}

std::optional<std::string> nameProblem(std::string_view name) {
    if (name.empty()) {
        return "an empty name";
    }
    // One pass over the bytes, as every name of a large file comes here: UTF-8 is checked
    // only for a name that is not all ASCII.
    bool ascii = true;
    for (const char c : name) {
        // Tested inside the pass, ahead of the UTF-8 check, so a name that breaks both rules is
        // reported for its line break.
        if (c == '\n' || c == '\r') {
            return "a name that holds a line break, which names.txt cannot keep";
        }
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (!ascii && !isValidUtf8(name)) {
        return "a name that is not valid UTF-8";
    }
    return std::nullopt;
}

}  // namespace loopfinder::names
