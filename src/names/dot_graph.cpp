// Graphviz's cgraph rather than Boost.Graph's read_graphviz. Both were tried on real files:
// `apt-cache dotty libc6`, the `cmake --graphviz` output of a small project, and `dot -Tcanon`
// of a graph with attributes, default statements, clusters, ports and chains. cgraph reads them
// all, as gvpr does. Boost 1.74's reader refuses the canonical form (its anonymous subgraphs,
// "{ graph [rank=same]; p; q; }"), a subgraph as an edge end ("{r s} -> t", "a -> {b c}"), HTML
// ids ("<<b>x</b>>") and a byte-order mark, and must be told beforehand whether the graph is
// directed. cgraph is Graphviz's own parser, so "as Graphviz reads it" holds by construction.

#include "names/dot_graph.h"

#include <cgraph.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/invariant.h"
#include "graph_input/utf8_check.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// cgraph's scanner, parser, error handler and error count are globals: one read at a time.
std::mutex cgraph_mutex;

struct GraphvizMessage {
    std::string text;
    std::size_t line_fed = 0;  // the last line handed to the scanner when it came
};

// The read under way, which cgraph's callbacks (plain functions without a context) reach
// through `current`.
struct DotRead {
    std::string_view text;
    std::size_t at = 0;        // the next byte to hand to the scanner
    std::size_t line_fed = 0;  // the line of the last byte handed to it
    bool line_ended = true;    // whether that byte ended its line
    std::vector<GraphvizMessage> messages;
    bool in_message = false;              // a message has begun ("Error", ": ", then its text)
    std::vector<std::size_t> node_lines;  // node sequence number → line_fed at its creation
    std::size_t graphs = 0;
    std::size_t second_graph_line = 0;
};

DotRead* current = nullptr;

// Hands the scanner one line at a time, so that line_fed tells how far it has read.
int readLine(void* /*channel*/, char* buffer, int size) {
    DotRead& read = *current;
    std::size_t length = 0;
    const std::size_t room = static_cast<std::size_t>(size);
    while (length < room && read.at < read.text.size()) {
        const char c = read.text[read.at++];
        buffer[length++] = c;
        if (read.line_ended) {
            ++read.line_fed;
        }
        read.line_ended = c == '\n';
        if (c == '\n') {
            break;
        }
    }
    return static_cast<int>(length);
}

// cgraph hands a message over in parts: "Error" or "Warning", ": ", then the text, and later
// parts of the same message without the first two.
int takeMessage(char* part) {
    DotRead& read = *current;
    const std::string_view text(part);
    if (text == "Error" || text == "Warning") {
        read.messages.emplace_back();
        read.messages.back().line_fed = read.line_fed;
        read.in_message = true;
        return 0;
    }
    if (read.in_message && text == ": ") {
        read.in_message = false;
        return 0;
    }
    if (read.messages.empty()) {
        read.messages.emplace_back();
        read.messages.back().line_fed = read.line_fed;
    }
    read.messages.back().text += text;
    return 0;
}

void registerObject(void* state, int kind, void* object) {
    AgIdDisc.idregister(state, kind, object);
    DotRead& read = *current;
    if (kind == AGNODE) {
        const std::size_t sequence = AGSEQ(object);
        if (read.node_lines.size() <= sequence) {
            read.node_lines.resize(sequence + 1, 0);
        }
        read.node_lines[sequence] = read.line_fed;
    } else if (kind == AGRAPH && agroot(object) == object) {
        ++read.graphs;
        if (read.graphs == 2) {
            read.second_graph_line = read.line_fed;
        }
    }
}

// Graphviz's handler, level and file name as they were, and the parser's current read, until
// the read ends.
class CgraphSession {
  public:
    explicit CgraphSession(DotRead& read)
        : lock_(cgraph_mutex),
          previous_handler_(agseterrf(takeMessage)),
          previous_level_(agseterr(AGWARN)) {
        LOOPFINDER_ASSERT(current == nullptr);
        current = &read;
        agreseterrors();
        // No file name in messages, and lines counted from 1 again.
        agsetfile(nullptr);
    }
    ~CgraphSession() {
        agreseterrors();
        agseterr(previous_level_);
        agseterrf(previous_handler_);
        current = nullptr;
    }
    CgraphSession(const CgraphSession&) = delete;
    CgraphSession& operator=(const CgraphSession&) = delete;

  private:
    std::lock_guard<std::mutex> lock_;
    agusererrf previous_handler_;
    agerrlevel_t previous_level_;
};

struct GraphCloser {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};
using GraphHandle = std::unique_ptr<Agraph_t, GraphCloser>;

// Where line `line` (from 1) of `text` starts, or the text's end.
std::size_t lineStart(std::string_view text, std::size_t line) {
    std::size_t start = 0;
    for (std::size_t k = 1; k < line && start < text.size(); ++k) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            return text.size();
        }
        start = feed + 1;
    }
    return start;
}

std::string_view lineAt(std::string_view text, std::size_t line) {
    const std::size_t start = lineStart(text, line);
    const std::size_t feed = text.find('\n', start);
    return text.substr(start,
                       feed == std::string_view::npos ? std::string_view::npos : feed - start);
}

SourceError errorAtOffset(std::string_view text, std::size_t offset, std::string message) {
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t feed = text.find('\n'); feed < offset; feed = text.find('\n', feed + 1)) {
        ++line;
        start = feed + 1;
    }
    return SourceError{line, columnOf(text.substr(start), offset - start), std::move(message)};
}

// The place of the first of `words` found on line `line`, or on the line before it (the
// parser may have read one token ahead), else the start of `line`.
SourceError errorNear(std::string_view text, std::size_t line,
                      std::initializer_list<std::string_view> words, std::string message) {
    line = std::max<std::size_t>(line, 1);
    for (const std::string_view word : words) {
        if (word.empty()) {
            continue;
        }
        for (const std::size_t candidate : {line, line - 1}) {
            const std::string_view candidate_line = lineAt(text, candidate);
            const std::size_t found =
                candidate == 0 ? std::string_view::npos : candidate_line.find(word);
            if (found != std::string_view::npos) {
                return SourceError{candidate, columnOf(candidate_line, found), std::move(message)};
            }
        }
    }
    return SourceError{line, 1, std::move(message)};
}

// Where a node's name is written: as it is, or quoted up to its first line break.
SourceError errorAtName(std::string_view text, std::size_t line, std::string_view name,
                        std::string message) {
    const std::string quoted = "\"" + std::string(name.substr(0, name.find_first_of("\r\n")));
    return errorNear(text, line, {name, quoted}, std::move(message));
}

// A Graphviz message as an error at its place: cgraph says "... in line N near 'TOKEN'" (or
// "in line N of input"), and for a string that runs to the end, where it starts.
SourceError graphvizError(std::string_view text, const GraphvizMessage& message) {
    std::string words = message.text;
    while (!words.empty() && words.back() == '\n') {
        words.pop_back();
    }
    std::size_t line = message.line_fed;
    const std::size_t in_line = words.find(" in line ");
    if (in_line != std::string::npos) {
        const char* digits = words.data() + in_line + 9;
        const char* end = words.data() + words.size();
        std::size_t said = 0;
        const auto [after, error] = std::from_chars(digits, end, said);
        if (error == std::errc{}) {
            line = said;
            std::size_t cut_end = static_cast<std::size_t>(after - words.data());
            if (words.compare(cut_end, 9, " of input") == 0) {
                cut_end += 9;
            }
            words.erase(in_line, cut_end - in_line);
        }
    }
    // The start of a quoted or HTML string that never ends.
    const std::size_t starting = words.find("\nString starting:");
    if (starting != std::string::npos) {
        std::string start = words.substr(starting + 17);
        words.erase(starting);
        const std::size_t feed = start.find('\n', 1);
        if (feed != std::string::npos) {
            start.erase(feed);
        }
        const std::size_t found = text.rfind(start);
        if (found != std::string_view::npos) {
            return errorAtOffset(text, found, "Graphviz: " + words);
        }
    }
    std::string near;
    const std::size_t near_at = words.find(" near '");
    if (near_at != std::string::npos && words.back() == '\'') {
        near = words.substr(near_at + 7, words.size() - near_at - 8);
    } else {
        const std::size_t quote = words.find('\'');
        const std::size_t closing =
            quote == std::string::npos ? quote : words.find('\'', quote + 1);
        if (closing != std::string::npos) {
            near = words.substr(quote + 1, closing - quote - 1);
        }
    }
    return errorNear(text, line, {near}, "Graphviz: " + words);
}

// The node's name: its DOT name, or its `attribute` where set ("\N" in it standing for the DOT
// name, as Graphviz shows labels).
std::string nodeName(Agnode_t* node, Agsym_t* attribute) {
    const std::string_view dot_name = agnameof(node);
    if (attribute == nullptr) {
        return std::string(dot_name);
    }
    const std::string_view value = agxget(node, attribute);
    if (value.empty()) {
        return std::string(dot_name);
    }
    std::string name;
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (value.compare(k, 2, "\\N") == 0) {
            name += dot_name;
            ++k;
        } else {
            name += value[k];
        }
    }
    return name;
}

// The text's bytes that no DOT name may hold: a NUL, which the scanner takes for the end of a
// string, and bytes that are not UTF-8.
std::optional<SourceError> textError(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        return errorAtOffset(text, nul, "a NUL byte");
    }
    if (!isValidUtf8(text)) {
        const std::size_t invalid = firstInvalidUtf8Byte(text);
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[invalid]));
        return errorAtOffset(
            text, invalid,
            std::string("invalid UTF-8 byte ") + byte + " (a DOT file is read as UTF-8)");
    }
    return std::nullopt;
}

}  // namespace

std::vector<SourceError> readDotGraph(std::string_view text, const DotOptions& options,
                                      NamedGraph& graph) {
    std::vector<SourceError> errors;
    if (std::optional<SourceError> error = textError(text)) {
        errors.push_back(std::move(*error));
        return errors;
    }
    // Graphviz 2.42's scanner takes a byte-order mark for part of the first word; later
    // releases pass over it, as a text editor does.
    const std::size_t skipped = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;

    DotRead read;
    read.text = text;
    read.at = skipped;
    Agiodisc_t io = AgIoDisc;
    io.afread = readLine;
    Agiddisc_t ids = AgIdDisc;
    ids.idregister = registerObject;
    Agdisc_t discipline = {&AgMemDisc, &ids, &io};

    CgraphSession session(read);
    GraphHandle dot(agread(&read, &discipline));
    // The rest of the text: a second graph is an error, and the scanner must be left at the
    // end, since its buffer would otherwise start the next read. After a syntax error, cgraph
    // has emptied the buffer itself, and what is left would only give errors that follow from
    // the first.
    if (dot && read.messages.empty()) {
        while (GraphHandle more{agread(&read, &discipline)}) {
        }
    }
    for (const GraphvizMessage& message : read.messages) {
        errors.push_back(graphvizError(text, message));
    }
    if (read.graphs > 1) {
        errors.push_back(errorNear(text, read.second_graph_line, {"strict", "digraph", "graph"},
                                   "a second graph; a DOT file for loopfinder-names holds one"));
    }
    if (!errors.empty()) {
        return errors;
    }
    if (!dot) {
        errors.push_back(
            SourceError{1, 1, "no graph: a DOT file starts with \"digraph\" or \"graph\""});
        return errors;
    }

    Agsym_t* label = nullptr;
    if (!options.label_attribute.empty()) {
        std::string attribute = options.label_attribute;
        label = agattr(dot.get(), AGNODE, attribute.data(), nullptr);
    }
    // Each node's name, by its sequence number, which is its place in the order of first
    // appearance.
    std::vector<std::string> names(read.node_lines.size());
    std::unordered_map<std::string_view, Agnode_t*> named;
    for (Agnode_t* node = agfstnode(dot.get()); node != nullptr;
         node = agnxtnode(dot.get(), node)) {
        const std::size_t sequence = AGSEQ(node);
        LOOPFINDER_ASSERT(sequence < names.size());
        std::string& name = names[sequence];
        name = nodeName(node, label);
        const std::size_t line = read.node_lines[sequence];
        if (const std::optional<std::string> problem = nameProblem(name)) {
            errors.push_back(errorAtName(text, line, agnameof(node), *problem));
            continue;
        }
        if (label != nullptr) {
            const auto [other, added] = named.emplace(name, node);
            if (!added) {
                errors.push_back(errorAtName(text, line, agnameof(node),
                                             "nodes " + std::string(agnameof(other->second)) +
                                                 " and " + agnameof(node) + " are both named " +
                                                 name + ": they would be one node"));
            }
        }
    }
    if (!errors.empty()) {
        return errors;
    }
    for (Agnode_t* node = agfstnode(dot.get()); node != nullptr;
         node = agnxtnode(dot.get(), node)) {
        addNode(graph, names[AGSEQ(node)]);
    }
    const bool directed = agisdirected(dot.get()) != 0;
    for (Agnode_t* node = agfstnode(dot.get()); node != nullptr;
         node = agnxtnode(dot.get(), node)) {
        for (Agedge_t* edge = agfstout(dot.get(), node); edge != nullptr;
             edge = agnxtout(dot.get(), edge)) {
            const std::string& tail = names[AGSEQ(agtail(edge))];
            const std::string& head = names[AGSEQ(aghead(edge))];
            addEdge(graph, tail, head, 0);
            if (!directed && agtail(edge) != aghead(edge)) {
                addEdge(graph, head, tail, 0);
            }
        }
    }
    return errors;
}

}  // namespace loopfinder::names
