/*
 * Reads plain-text edge lists, one edge per line, and chains of names, and places each error at
 * its line and column. readEdges drives both edge-list readers: it splits the text into lines, has
 * readEdgeLine parse each one, and hands the edges to a callback that either collects them in a
 * list or feeds them to a graph through an EdgeIntake. Reading goes on after an error so that
 * later bad lines are reported too, but no edge is handed on from then on. Edges from before the
 * first error have already been delivered, so callers must look at the errors before they use the
 * result.
 */
#include "names/edge_list.h"

#include <cstring>

#include "graph_input/utf8_check.h"
#include "names/edge_intake.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `at` is an offset into `line`; columnOf turns it into the column to report.
SourceError errorAt(std::string_view line, std::size_t number, std::size_t at,
                    std::string message) {
    return {number, columnOf(line, at), std::move(message)};
}

// A carriage return counts as a blank so that a line ending in CR LF is trimmed like any other.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// For a line like `New York -> Boston`, which reads as three names: the edge it most likely
// means, its names quoted, when the line holds "->" or a comma (not both) with one name on
// either side and blanks inside one of them. Nothing for a line with quotes: they say where
// names end.
std::string quotingHint(std::string_view line) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    if (line.find('"') != std::string_view::npos) {
        return {};
    }
    line = trimBlanks(line);
    if (line.ends_with(';')) {
        line.remove_suffix(1);
    }
    const std::size_t arrow = line.find("->");
    const std::size_t comma = line.find(',');
    // True when both separators are there or neither is: with both it is unclear which one divides
    // the names, and with neither there is nothing to divide at.
    if ((arrow == std::string_view::npos) == (comma == std::string_view::npos)) {
        return {};
    }
    const bool is_arrow = arrow != std::string_view::npos;
    const std::size_t at = is_arrow ? arrow : comma;
    const std::string_view separator = is_arrow ? "->" : ",";
    const std::string_view from = trimBlanks(line.substr(0, at));
    const std::string_view to = trimBlanks(line.substr(at + separator.size()));
    const auto has_blank = [](std::string_view name) {
        return name.find_first_of(" \t") != std::string_view::npos;
    };
    // The split is made at the first separator, so a second one ends up in the right-hand part and
    // is refused here: "a b -> c -> d" gets no hint, as it is not one edge.
    const auto reads_as_one_name = [](std::string_view name) {
        return !name.empty() && name.find_first_of(",;") == std::string_view::npos &&
               name.find("->") == std::string_view::npos;
    };
    // For "New York -> Boston" the arrow is at offset 9, which gives "New York" and "Boston"; the
    // first holds a blank, so the hint is written. If neither name had a blank, quoting would not
    // mend the line.
    if (!reads_as_one_name(from) || !reads_as_one_name(to) ||
        (!has_blank(from) && !has_blank(to))) {
        return {};
    }
    return "; quote names with blanks: " + writtenName(from) + (is_arrow ? " -> " : ", ") +
           writtenName(to);
}

// Where a quoted name with escapes is unescaped, one for each name of a line.
struct LineScratch {
    std::string from;
    std::string to;
};

struct LineEdge {
    std::string_view from;
    std::string_view to;
};

// The edge of `line`, nothing for a line without one (empty, or a comment), or its error.
std::optional<LineEdge> readEdgeLine(std::string_view line, std::size_t number,
                                     LineScratch& scratch, std::optional<SourceError>& error) {
    std::size_t at = skipBlanks(line, 0);
    if (atLineEnd(line, at)) {
        return std::nullopt;
    }
    const NameView from = scanName(line, at, scratch.from);
    if (!from.error.empty()) {
        error = errorAt(line, number, at, std::string(from.error));
        return std::nullopt;
    }
    at = skipBlanks(line, from.end);
    // Blanks alone can part two names, so "a b" is an edge like "a -> b" and "a, b". This
    // remembers whether there were any, since `at` has already moved past them.
    const bool blank_between = at > from.end;
    if (atArrow(line, at)) {
        at = skipBlanks(line, at + 2);
    } else if (at < line.size() && line[at] == ',') {
        at = skipBlanks(line, at + 1);
    } else if (!blank_between && !atLineEnd(line, at)) {
        error = errorAt(line, number, at,
                        "expected \"->\", a comma or a blank after the name " +
                            writtenName(from.name) + quotingHint(line));
        return std::nullopt;
    }
    // A separator promises a second name: "a ->" and "a -> ;" both end here, the semicolon being
    // refused before it could be scanned as a name.
    if (atLineEnd(line, at) || line[at] == ';') {
        error = errorAt(
            line, number, at,
            "expected a second name after " + writtenName(from.name) + ": an edge is two names");
        return std::nullopt;
    }
    const NameView to = scanName(line, at, scratch.to);
    if (!to.error.empty()) {
        error = errorAt(line, number, at, std::string(to.error));
        return std::nullopt;
    }
    at = skipBlanks(line, to.end);
    // One semicolon may close the edge, as in DOT. A second one, or another name, is caught by the
    // check below.
    if (at < line.size() && line[at] == ';') {
        at = skipBlanks(line, at + 1);
    }
    if (!atLineEnd(line, at)) {
        error =
            errorAt(line, number, at,
                    "expected the end of the line after the edge " + writtenName(from.name) +
                        " -> " + writtenName(to.name) + ": one edge per line" + quotingHint(line));
        return std::nullopt;
    }
    return LineEdge{from.name, to.name};
}

// Takes off one mark, at the very start only. Columns in the first line are then counted from the
// character after it.
std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

// Calls `take(edge, line number)` for each edge of `text` while there is no error, and gives
// the errors. The names of an edge are good during the call.
template <typename Take>
std::vector<SourceError> readEdges(std::string_view text, Take take) {
    std::vector<SourceError> errors;
    text = withoutByteOrderMark(text);
    // Most texts are valid UTF-8 as a whole, checked many bytes at a time; only a text that is
    // not is checked line by line, to say where.
    const bool valid_utf8 = isValidUtf8(text);
    LineScratch scratch;
    std::size_t number = 1;
    // A text that ends in a line feed gives no empty line after it, and a last line without a feed
    // is still read. `number` goes up for blank, comment and bad lines too, so it stays the line
    // an editor shows.
    for (const char* at = text.data(); at < text.data() + text.size(); ++number) {
        const std::size_t left = static_cast<std::size_t>(text.data() + text.size() - at);
        const char* feed = static_cast<const char*>(std::memchr(at, '\n', left));
        const std::string_view line(at,
                                    feed != nullptr ? static_cast<std::size_t>(feed - at) : left);
        at += line.size() + 1;
        std::optional<SourceError> error;
        // Checking line by line loses nothing: the line feed byte never occurs inside a multi-byte
        // UTF-8 character, so the split cannot cut one in two. A line that fails is not parsed,
        // which keeps it to one error per line.
        if (!valid_utf8) {
            error = utf8Error(line, number);
        }
        std::optional<LineEdge> edge;
        if (!error) {
            edge = readEdgeLine(line, number, scratch, error);
        }
        if (error) {
            // Once `errors` has an entry, later edges are parsed for their errors alone and not
            // taken.
            errors.push_back(std::move(*error));
        } else if (edge && errors.empty()) {
            take(*edge, number);
        }
    }
    return errors;
}

// How many line feeds `text` holds.
std::size_t countLineFeeds(std::string_view text) {
    std::size_t feeds = 0;
    const char* const end = text.data() + text.size();
    // The loop's step moves past the feed just found and counts it; the search then goes on in
    // what is left, until memchr finds none.
    for (const char* at = text.data();; ++feeds, ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (at == nullptr) {
            return feeds;
        }
    }
}

}  // namespace

EdgeList readEdgeList(std::string_view text) {
    EdgeList list;
    // The callback runs while readEdges is still working, so `list.edges` fills up before
    // `list.errors` is assigned. With errors, the list holds the edges above the first bad line.
    list.errors = readEdges(text, [&list](const LineEdge& edge, std::size_t number) {
        NamedEdge named;
        named.from = edge.from;
        named.to = edge.to;
        named.line = number;
        list.edges.push_back(std::move(named));
    });
    return list;
}

std::vector<SourceError> readEdgeListGraph(std::string_view text, NamedGraph& graph) {
    // An upper bound, as a line holds at most one edge; the 1 is for a last line without a feed.
    // "a b\nc d" has one feed and reserves two. Blank and comment lines are counted as well.
    reserveEdges(graph, countLineFeeds(text) + 1);
    EdgeIntake intake;
    startIntake(intake, graph);
    std::vector<SourceError> errors =
        readEdges(text, [&intake](const LineEdge& edge, std::size_t line) {
            takeEdge(intake, edge.from, edge.to, line);
        });
    // Needed after errors too: the intake still holds up to kEdgesHeld - 1 of the last edges
    // taken, which would otherwise never reach the graph.
    finishIntake(intake);
    return errors;
}

// Unlike an edge line, a line here may hold any number of names. Names from all lines join into
// one sequence, so a chain can run over several lines, and a line may end in "->" or a comma.
ChainNames readChainNames(std::string_view text) {
    ChainNames chain;
    forEachLine(withoutByteOrderMark(text), chain.errors,
                [&](std::string_view line, std::size_t number) -> std::optional<SourceError> {
                    // Collected per line and appended only when the whole line has been read, so a
                    // line with an error adds none of its names.
                    std::vector<NamedPlace> names;
                    for (std::size_t at = skipBlanks(line, 0); !atLineEnd(line, at);) {
                        const NameRead read = readName(line, at);
                        if (!read.error.empty()) {
                            return errorAt(line, number, at, read.error);
                        }
                        names.push_back({read.name, number, columnOf(line, at)});
                        at = skipBlanks(line, read.end);
                        if (atArrow(line, at)) {
                            at = skipBlanks(line, at + 2);
                        } else if (at < line.size() && line[at] == ',') {
                            at = skipBlanks(line, at + 1);
                        } else if (at == read.end && !atLineEnd(line, at)) {
                            return errorAt(line, number, at,
                                           "expected \"->\", a comma or a blank after the name " +
                                               writtenName(read.name));
                        }
                    }
                    chain.names.insert(chain.names.end(), names.begin(), names.end());
                    return std::nullopt;
                });
    return chain;
}

}  // namespace loopfinder::names
