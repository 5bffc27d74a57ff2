// Expat, which Fontconfig already brings to every machine that runs loopfinder, rather than
// Boost.Graph's read_graphml, which needs the graph's properties declared in the program and
// reads through Boost.PropertyTree (no yEd labels, no line numbers in its errors).

#include "names/graphml_graph.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/invariant.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

// Compared with the whole URI part of an element's name, so an element called node in another
// namespace is never taken for a graph's node.
constexpr std::string_view kGraphmlNamespace = "http://graphml.graphdrawing.org/xmlns";
// Expat gives a namespaced name as "URI NAME"; a URI holds no blank.
constexpr char kNamespaceSeparator = ' ';
// Expat takes its input's length as an int.
constexpr std::size_t kChunk = std::size_t{1} << 26;
// addError stops the parse once the list reaches this length, so a large file with the same
// mistake throughout does not fill memory with messages.
constexpr std::size_t kMostErrors = 100;

// The elements whose nesting steers the reading. An element that is other still goes on the stack
// of open elements, because the depths compared below count every element.
enum class Element { graphml, key, graph, node, edge, data, other };

// Line and column both count from 1, as SourceError reports them; zero means that no place has
// been set.
struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
};

// The attributes of one key element, copied into strings because Expat's attribute text lasts only
// for the callback. An attribute that is missing leaves an empty string, except for_what, which
// becomes "all".
struct KeyDeclaration {
    std::string id;
    std::string name;  // attr.name
    std::string for_what;
    std::string yfiles_type;
};

// A node as declared. The label is set only from a text that is not empty, and labelled then tells
// buildGraph to use it in place of the id.
struct NodeDeclaration {
    std::string id;
    std::string label;
    bool labelled = false;
    Place place;
};

// The ends are ids as the edge wrote them, not names: a node may be declared after an edge that
// uses it, so buildGraph looks them up once the whole document has been read.
struct EdgeDeclaration {
    std::string source;
    std::string target;
    bool directed = true;
    Place place;
};

// Moves forward only. Once it is after_graph, no later graph, node or edge is read.
enum class Phase { before_graph, in_graph, after_graph };

// The state the Expat callbacks share through the user data pointer. An element's depth is the
// size of `open` just before the element is pushed, so its direct children and its own text are
// met when that size is the depth plus one. For a node directly in the first graph the depths are
// graphml 0, graph 1, node 2, and its data 3.
struct GraphmlRead {
    XML_Parser parser = nullptr;
    const GraphmlOptions* options = nullptr;
    std::vector<SourceError> errors;
    std::vector<Element> open;  // the open elements, outermost first
    Phase phase = Phase::before_graph;
    // A stack of directions, the innermost graph's last. The phase is in_graph just as long as it
    // holds something, so startEdge may take its back without a check.
    std::vector<bool> graph_directed;  // the open graph elements of the first graph
    std::vector<KeyDeclaration> keys;
    std::optional<std::string> label_key_id;  // once the first graph starts
    std::vector<NodeDeclaration> nodes;
    // Holds the first declaration of an id; a second one is reported and does not replace it.
    std::unordered_map<std::string, std::size_t> node_index;  // id → index in nodes
    // Pushed and popped together with open_node_depths. It is a stack because a group node stays
    // open while the nodes of its nested graph come and go.
    std::vector<std::size_t> open_nodes;                      // indexes into nodes
    std::vector<std::size_t> open_node_depths;                // their depths in `open`
    std::vector<EdgeDeclaration> edges;
    // The label data being read: its depth in `open`, its own text, and yEd's NodeLabel in it.
    std::optional<std::size_t> label_depth;
    // Set at the first direct child of the data element. From then on the data's own text no
    // longer counts, and NodeLabel's text is used instead.
    bool label_has_elements = false;
    std::string label_text;
    std::optional<std::size_t> node_label_depth;
    bool node_label_seen = false;
    bool node_label_has_elements = false;
    std::string node_label_text;
};

// Meant for use inside a callback, where Expat's position is the start of the current tag. Expat
// counts lines from 1 but columns from 0, hence the one added.
Place placeNow(const GraphmlRead& read) {
    return Place{static_cast<std::size_t>(XML_GetCurrentLineNumber(read.parser)),
                 static_cast<std::size_t>(XML_GetCurrentColumnNumber(read.parser)) + 1};
}

// Records the error and lets the reading go on, so that one run can report several mistakes.
// Callers must therefore leave the state usable after an error.
void addError(GraphmlRead& read, const Place& place, std::string message) {
    read.errors.push_back(SourceError{place.line, place.column, std::move(message)});
    // XML_FALSE makes the stop final: XML_Parse then fails with XML_ERROR_ABORTED, which
    // readGraphmlGraph takes as a sign to return the errors gathered so far without adding one for
    // the XML.
    if (read.errors.size() >= kMostErrors) {
        XML_StopParser(read.parser, XML_FALSE);
    }
}

// The local name of a GraphML element ("URI NAME", or "NAME" outside any namespace), or
// nothing for an element of another namespace.
std::optional<std::string_view> graphmlName(std::string_view name) {
    const std::size_t separator = name.find(kNamespaceSeparator);
    if (separator == std::string_view::npos) {
        return name;
    }
    if (name.substr(0, separator) != kGraphmlNamespace) {
        return std::nullopt;
    }
    return name.substr(separator + 1);
}

// Drops the namespace whatever it is, since yEd's NodeLabel belongs to a namespace of its own that
// graphmlName would reject.
std::string_view localName(std::string_view name) {
    const std::size_t separator = name.find(kNamespaceSeparator);
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Matches GraphML's names only, with or without the namespace. A hyperedge comes out as other, so
// startElement tests for that name itself.
Element elementOf(std::string_view name) {
    const std::optional<std::string_view> local = graphmlName(name);
    if (!local) {
        return Element::other;
    }
    if (*local == "graphml") {
        return Element::graphml;
    }
    if (*local == "key") {
        return Element::key;
    }
    if (*local == "graph") {
        return Element::graph;
    }
    if (*local == "node") {
        return Element::node;
    }
    if (*local == "edge") {
        return Element::edge;
    }
    if (*local == "data") {
        return Element::data;
    }
    if (*local == "hyperedge") {
        return Element::other;
    }
    return Element::other;
}

// The attribute's value; attributes without a prefix have no namespace.
std::optional<std::string_view> attribute(const XML_Char** attributes, std::string_view name) {
    // Expat passes names and values in turn, ended by a null pointer, hence the step of two. The
    // view returned points into Expat's memory and must be copied to outlive the callback.
    for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
        if (name == at[0]) {
            return std::string_view(at[1]);
        }
    }
    return std::nullopt;
}

// Right only before startElement pushes the new element; for the root element, which has no
// parent, it gives other.
Element parentElement(const GraphmlRead& read) {
    return read.open.empty() ? Element::other : read.open.back();
}

// The id of the key that names nodes: by id, else by attr.name, else yEd's node graphics for
// "label", among the keys for nodes.
std::optional<std::string> labelKeyId(const GraphmlRead& read, std::string_view wanted) {
    const auto for_nodes = [](const KeyDeclaration& key) {
        return key.for_what == "node" || key.for_what == "all";
    };
    // Each rule goes through all the keys before the next is tried, so an id wins over an
    // attr.name even when its key comes later. With a key d0 whose attr.name is "d1" and then a
    // key d1, asking for "d1" gives d1.
    for (const KeyDeclaration& key : read.keys) {
        if (for_nodes(key) && key.id == wanted) {
            return key.id;
        }
    }
    for (const KeyDeclaration& key : read.keys) {
        if (for_nodes(key) && key.name == wanted) {
            return key.id;
        }
    }
    // The last resort, for this word alone: a node graphics key is found by its yfiles.type and
    // needs no attr.name.
    if (wanted == "label") {
        for (const KeyDeclaration& key : read.keys) {
            if (for_nodes(key) && key.yfiles_type == "nodegraphics") {
                return key.id;
            }
        }
    }
    return std::nullopt;
}

// Works out the direction that edges of this graph take by default and, for the outermost graph,
// finds the label key. It pushes a direction even after an error, since endElement pops one when
// the graph closes.
void startGraph(GraphmlRead& read, const XML_Char** attributes, const Place& place) {
    const std::optional<std::string_view> edgedefault = attribute(attributes, "edgedefault");
    bool directed = true;
    if (edgedefault == "directed" || edgedefault == "undirected") {
        directed = *edgedefault == "directed";
    } else if (edgedefault) {
        addError(read, place,
                 "edgedefault=\"" + std::string(*edgedefault) +
                     "\": a graph's edges are \"directed\" or \"undirected\"");
    } else if (!read.graph_directed.empty()) {
        // This branch is for an edgedefault that is missing altogether; a wrong value was reported
        // above even in a nested graph.
        directed = read.graph_directed.back();  // a nested graph, as its graph
    } else {
        addError(read, place,
                 "a graph without edgedefault: say whether its edges are \"directed\" or "
                 "\"undirected\"");
    }
    // True for the outermost graph alone, so the label key is looked up once, among the keys
    // declared before it. A nested graph arrives with the phase already in_graph.
    if (read.phase == Phase::before_graph) {
        read.phase = Phase::in_graph;
        if (!read.options->label_key.empty()) {
            read.label_key_id = labelKeyId(read, read.options->label_key);
            if (!read.label_key_id) {
                std::string known;
                // Lists what the user could have asked for, each id followed by its attr.name
                // where it has one: a key d0 named "name" shows as "d0 (name)".
                for (const KeyDeclaration& key : read.keys) {
                    if (key.for_what == "node" || key.for_what == "all") {
                        known += (known.empty() ? "" : ", ") + key.id +
                                 (key.name.empty() ? "" : " (" + key.name + ")");
                    }
                }
                addError(read, place,
                         "no key " + read.options->label_key +
                             " for nodes before the graph (the keys for nodes: " +
                             (known.empty() ? "none" : known) + ")");
            }
        }
    }
    read.graph_directed.push_back(directed);
}

void startNode(GraphmlRead& read, const XML_Char** attributes, const Place& place) {
    const std::optional<std::string_view> id = attribute(attributes, "id");
    // The new node's index and depth are pushed before the id is checked, so that the end tag of a
    // node without an id still has its own entry to pop.
    read.open_nodes.push_back(read.nodes.size());
    read.open_node_depths.push_back(read.open.size());
    read.nodes.emplace_back();
    read.nodes.back().place = place;
    if (!id) {
        addError(read, place, "a node without an id");
        return;
    }
    read.nodes.back().id = *id;
    // emplace leaves an existing entry alone, so on a repeated id `found` is the first
    // declaration, whose line goes into the message.
    const auto [found, added] = read.node_index.emplace(std::string(*id), read.nodes.size() - 1);
    if (!added) {
        const Place& first = read.nodes[found->second].place;
        addError(read, place,
                 "node " + std::string(*id) + " declared again (first at line " +
                     std::to_string(first.line) + ")");
    }
}

// Only records the edge; whether its ends are declared is settled in buildGraph.
void startEdge(GraphmlRead& read, const XML_Char** attributes, const Place& place) {
    const std::optional<std::string_view> source = attribute(attributes, "source");
    const std::optional<std::string_view> target = attribute(attributes, "target");
    if (!source || !target) {
        addError(read, place, "an edge without a source and a target");
        return;
    }
    EdgeDeclaration edge;
    edge.source = *source;
    edge.target = *target;
    edge.directed = read.graph_directed.back();
    const std::optional<std::string_view> directed = attribute(attributes, "directed");
    // The edge's own attribute replaces the default of the innermost open graph. An empty optional
    // equals neither word, so an edge without the attribute keeps that default.
    if (directed == "true" || directed == "false") {
        edge.directed = *directed == "true";
    } else if (directed) {
        addError(read, place,
                 "directed=\"" + std::string(*directed) + "\": an edge's is \"true\" or \"false\"");
    }
    edge.place = place;
    read.edges.push_back(std::move(edge));
}

void startKey(GraphmlRead& read, const XML_Char** attributes) {
    KeyDeclaration key;
    key.id = attribute(attributes, "id").value_or("");
    key.name = attribute(attributes, "attr.name").value_or("");
    // A key that does not say what it is for counts as one for every element, so labelKeyId
    // accepts it for nodes.
    key.for_what = attribute(attributes, "for").value_or("all");
    key.yfiles_type = attribute(attributes, "yfiles.type").value_or("");
    read.keys.push_back(std::move(key));
}

// Chooses by the parent element and the phase. The label data comes first, so that nothing inside
// it is taken for a key, a graph, a node or an edge. An element that no branch wants is pushed and
// otherwise ignored.
void XMLCALL startElement(void* user_data, const XML_Char* name, const XML_Char** attributes) {
    GraphmlRead& read = *static_cast<GraphmlRead*>(user_data);
    const Element element = elementOf(name);
    const Element parent = parentElement(read);
    const Place place = placeNow(read);
    if (read.label_depth) {
        // Inside the label data: yEd's node graphics hold the label in a NodeLabel element.
        if (read.open.size() == *read.label_depth + 1) {
            read.label_has_elements = true;
        }
        // Tested before a NodeLabel sets node_label_depth below, so the label element is not
        // counted as its own child.
        if (read.node_label_depth && read.open.size() == *read.node_label_depth + 1) {
            read.node_label_has_elements = true;
        }
        // Only the first NodeLabel in the data counts, at whatever depth it lies; node_label_seen
        // stays set after it closes, so a second label adds no text.
        if (!read.node_label_seen && localName(name) == "NodeLabel") {
            read.node_label_seen = true;
            read.node_label_depth = read.open.size();
        }
    } else if (element == Element::key && parent == Element::graphml) {
        // Reached only for a direct child of graphml; a key element anywhere else declares
        // nothing.
        startKey(read, attributes);
    } else if (element == Element::graph && read.phase != Phase::after_graph &&
               (parent == Element::graphml ||
                (parent == Element::node && read.phase == Phase::in_graph))) {
        startGraph(read, attributes, place);
    } else if (read.phase == Phase::in_graph && parent == Element::graph) {
        if (element == Element::node) {
            startNode(read, attributes, place);
        } else if (element == Element::edge) {
            startEdge(read, attributes, place);
        } else if (graphmlName(name) == "hyperedge") {
            addError(read, place, "a hyperedge, which joins more than two nodes, is not read");
        }
    } else if (read.phase == Phase::in_graph && element == Element::data &&
               parent == Element::node && !read.open_node_depths.empty() &&
               read.open_node_depths.back() + 1 == read.open.size() && read.label_key_id &&
               attribute(attributes, "key") == *read.label_key_id) {
        // The depth test in the condition makes the parent the innermost node that startNode
        // recorded, the one endElement will label. Everything is cleared here because the text of
        // an earlier node's data may still be present.
        read.label_depth = read.open.size();
        read.label_has_elements = false;
        read.label_text.clear();
        read.node_label_depth.reset();
        read.node_label_seen = false;
        read.node_label_has_elements = false;
        read.node_label_text.clear();
    }
    // Pushed for every element, last of all, since the branches above need the size as the
    // element's depth and endElement pops once for each.
    read.open.push_back(element);
}

void XMLCALL endElement(void* user_data, const XML_Char* /*name*/) {
    GraphmlRead& read = *static_cast<GraphmlRead*>(user_data);
    LOOPFINDER_ASSERT(!read.open.empty());
    const Element element = read.open.back();
    // After the pop the size is again the depth the element had when it started, so it can be
    // compared directly with the depths stored then.
    read.open.pop_back();
    if (read.label_depth) {
        if (read.node_label_depth && read.open.size() == *read.node_label_depth) {
            read.node_label_depth.reset();
        }
        if (read.open.size() == *read.label_depth) {
            read.label_depth.reset();
            NodeDeclaration& node = read.nodes[read.open_nodes.back()];
            // As NetworkX reads it: the data's own text, or yEd's NodeLabel text.
            std::string& text = read.label_has_elements ? read.node_label_text : read.label_text;
            // The first data with some text gives the label; empty data leaves the node with its
            // id, and later data of the same key changes nothing.
            if (!node.labelled && !text.empty()) {
                node.label = std::move(text);
                node.labelled = true;
            }
        }
        // End tags within the label data, and its own, stop here, so they cannot close a node or a
        // graph.
        return;
    }
    if (read.phase != Phase::in_graph) {
        return;
    }
    // The depth comparison pops only a node that startNode recorded, not some other element of
    // that name nested where nodes are not read.
    if (element == Element::node && !read.open_node_depths.empty() &&
        read.open_node_depths.back() == read.open.size()) {
        read.open_nodes.pop_back();
        read.open_node_depths.pop_back();
    } else if (element == Element::graph && !read.graph_directed.empty()) {
        read.graph_directed.pop_back();
        // An empty stack means that the first graph has closed, with the graphs nested in it.
        // Whatever follows is still checked as XML but adds nothing.
        if (read.graph_directed.empty()) {
            read.phase = Phase::after_graph;
        }
    }
}

// Expat may hand over one run of text in several calls, around an entity or a line break for
// instance, so the pieces are appended. The text has no terminating null; its length is the only
// bound.
void XMLCALL characterData(void* user_data, const XML_Char* text, int length) {
    GraphmlRead& read = *static_cast<GraphmlRead*>(user_data);
    if (!read.label_depth) {
        return;
    }
    const std::string_view part(text, static_cast<std::size_t>(length));
    // Only text directly in the data, or directly in NodeLabel, is kept, and only up to the first
    // child element. From a NodeLabel holding "web", a child element and a line break, the label
    // is "web", without the layout's white space.
    if (read.open.size() == *read.label_depth + 1 && !read.label_has_elements) {
        read.label_text += part;
    } else if (read.node_label_depth && read.open.size() == *read.node_label_depth + 1 &&
               !read.node_label_has_elements) {
        read.node_label_text += part;
    }
}

// Lets unique_ptr free the parser on every way out of readGraphmlGraph, the early returns and
// exceptions included.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Names every node and adds the nodes, then the edges, to `graph`; or the errors.
void buildGraph(GraphmlRead& read, NamedGraph& graph) {
    // Each accepted name with the id that claimed it first.
    std::unordered_map<std::string, std::string> id_of_name;
    // Checks a name and reserves it for an id. The same id may claim its name again, as an
    // undeclared end does in each edge that uses it; a different id with that name is an error,
    // even when one is a label and the other a plain id.
    const auto claim = [&](const std::string& name, const std::string& id, const Place& place) {
        if (const std::optional<std::string> problem = nameProblem(name)) {
            addError(read, place, *problem + " (node " + id + ")");
            return;
        }
        const auto [found, added] = id_of_name.emplace(name, id);
        if (!added && found->second != id) {
            addError(read, place,
                     "nodes " + found->second + " and " + id + " are both named " + name +
                         ": they would be one node");
        }
    };
    // names[i] belongs to nodes[i], which is why node_index serves for both. The vector is
    // complete before the loop over edges takes views into it, and must not change while `ends` is
    // in use.
    std::vector<std::string> names;
    names.reserve(read.nodes.size());
    for (const NodeDeclaration& node : read.nodes) {
        names.push_back(node.labelled ? node.label : node.id);
        claim(names.back(), node.id, node.place);
    }
    std::vector<std::pair<std::string_view, std::string_view>> ends;
    ends.reserve(read.edges.size());
    for (const EdgeDeclaration& edge : read.edges) {
        std::string_view named[2];
        const std::string* ids[2] = {&edge.source, &edge.target};
        for (int end = 0; end < 2; ++end) {
            const auto found = read.node_index.find(*ids[end]);
            if (found != read.node_index.end()) {
                named[end] = names[found->second];
            } else {
                // An end that no node declares is named by its id, and a problem with it is
                // reported at the edge, the only place where it appears.
                claim(*ids[end], *ids[end], edge.place);
                named[end] = *ids[end];
            }
        }
        ends.emplace_back(named[0], named[1]);
    }
    // Nothing has been added up to here, so when there are errors the caller's graph is as it was.
    if (!read.errors.empty()) {
        return;
    }
    // Nodes go in before edges to get their ids in document order, with undeclared ends after
    // them.
    for (const std::string& name : names) {
        addNode(graph, name);
    }
    for (std::size_t k = 0; k < read.edges.size(); ++k) {
        const auto& [source, target] = ends[k];
        const std::size_t line = read.edges[k].place.line;
        addEdge(graph, source, target, line);
        // An undirected edge between a and b becomes a -> b and b -> a, both with the edge's line;
        // a self loop is its own reverse and goes in once.
        if (!read.edges[k].directed && source != target) {
            addEdge(graph, target, source, line);
        }
    }
}

}  // namespace

// Parses the whole text first, the callbacks filling `read`, and builds the graph only from a
// document that gave no errors.
std::vector<SourceError> readGraphmlGraph(std::string_view text, const GraphmlOptions& options,
                                          NamedGraph& graph) {
    GraphmlRead read;
    read.options = &options;
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreateNS(nullptr, kNamespaceSeparator));
    if (!parser) {
        throw std::bad_alloc();
    }
    read.parser = parser.get();
    XML_SetUserData(read.parser, &read);
    XML_SetElementHandler(read.parser, startElement, endElement);
    XML_SetCharacterDataHandler(read.parser, characterData);
    std::size_t at = 0;
    // Runs at least once, so that an empty text still reaches Expat with the final flag set and is
    // reported as having no element.
    do {
        // Pieces are at most 64 MiB, which fits an int. A text of 150 MiB goes in as 64, 64 and
        // 22, and only the last is marked final; one of exactly 64 MiB is final at once.
        const std::size_t length = std::min(kChunk, text.size() - at);
        const bool last = at + length == text.size();
        const XML_Status status =
            XML_Parse(read.parser, text.data() + at, static_cast<int>(length), last);
        if (status == XML_STATUS_ERROR) {
            const XML_Error code = XML_GetErrorCode(read.parser);
            // A real XML error is added after those the callbacks found before it, and parsing
            // ends there because Expat cannot continue.
            if (code != XML_ERROR_ABORTED) {
                read.errors.push_back(
                    SourceError{static_cast<std::size_t>(XML_GetErrorLineNumber(read.parser)),
                                static_cast<std::size_t>(XML_GetErrorColumnNumber(read.parser)) + 1,
                                std::string("XML: ") + XML_ErrorString(code)});
            }
            // The move is written out because a member of a local variable, unlike the variable
            // itself, would otherwise be copied on return.
            return std::move(read.errors);
        }
        at += length;
    } while (at < text.size());
    if (!read.errors.empty()) {
        return std::move(read.errors);
    }
    // The XML is well formed but startGraph never ran. No one place is to blame, so the error
    // points to the start of the file.
    if (read.phase == Phase::before_graph) {
        read.errors.push_back(SourceError{1, 1, "no <graph> element in the <graphml> element"});
        return std::move(read.errors);
    }
    buildGraph(read, graph);
    return std::move(read.errors);
}

}  // namespace loopfinder::names
