/*
 * Writes a table of loops as text, CSV, JSON or DOT. The entry point at the end picks one writer,
 * which turns node numbers into names by index and appends to a shared buffer. The buffer is
 * handed to the sink whenever a finished record has filled it, and the entry point hands over what
 * remains. Text, CSV and JSON go through the loops once and write as they go, while DOT first
 * gathers the nodes and edges of all loops, since an edge's line names each loop that passes it.
 */
#include "names/loop_writers.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "names/name_syntax.h"

namespace loopfinder::names {
namespace {

// Text is handed to the sink in pieces of about this size: a list of loops can be large.
constexpr std::size_t kPiece = 64 * 1024;

// The sink is borrowed and has to be set before pieceDone is first called.
struct Output {
    std::string text;
    const TextSink* sink = nullptr;

    // Called between records, never inside one, so a piece can run past kPiece by the length of
    // the last record.
    void pieceDone() {
        if (text.size() >= kPiece) {
            (*sink)(text);
            text.clear();
        }
    }
};

void appendNumber(std::string& text, std::uint64_t number) {
    text += std::to_string(number);
}

// A CSV field as RFC 4180 writes it: quoted when it holds a comma, a quote or a line break,
// each quote inside doubled.
void appendCsvField(std::string& text, std::string_view field) {
    // A field with none of these characters is written bare; a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        text += field;
        return;
    }
    text += '"';
    for (const char c : field) {
        text += c;
        if (c == '"') {
            text += '"';
        }
    }
    text += '"';
}

// A JSON string: the quote, the backslash and the control characters escaped; the rest, valid
// UTF-8 as every name is, as it is.
void appendJsonString(std::string& text, std::string_view value) {
    text += '"';
    for (const char c : value) {
        switch (c) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\b':
                text += "\\b";
                break;
            case '\f':
                text += "\\f";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    text += escaped;
                } else {
                    text += c;
                }
        }
    }
    text += '"';
}

// A DOT id: always quoted, with " and \ escaped. Graphviz keeps "\\" in the id and turns it
// into one backslash when it draws the id as the node's label, so the label is the name.
void appendDotId(std::string& text, std::string_view name) {
    text += '"';
    for (const char c : name) {
        // The name a\b is written as "a\\b".
        if (c == '"' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    text += '"';
}

void writeText(const LoopTable& table, std::span<const std::string_view> names, bool with_count,
               Output& out) {
    for (std::size_t k = 0; k < loopCount(table); ++k) {
        const std::span<const std::uint32_t> loop = loopAt(table, k);
        for (const std::uint32_t number : loop) {
            out.text += writtenName(names[number]);
            out.text += " -> ";
        }
        // The table leaves out the closing node, so the first is written again to close the chain.
        // front() needs a loop with at least one node, which addLoop asserts.
        out.text += writtenName(names[loop.front()]);
        if (with_count) {
            const std::uint64_t listed = table.listed[k];
            out.text += "  # listed ";
            out.text += listed == 1 ? "once" : std::to_string(listed) + " times";
        }
        out.text += '\n';
        out.pieceDone();
    }
}

// One row for each node of a loop, with loops and steps counted from 1. The closing node gets no
// row: a loop of three nodes has steps 1 to 3.
void writeCsv(const LoopTable& table, std::span<const std::string_view> names, bool with_count,
              Output& out) {
    out.text += with_count ? "loop,step,name,listed\n" : "loop,step,name\n";
    for (std::size_t k = 0; k < loopCount(table); ++k) {
        const std::span<const std::uint32_t> loop = loopAt(table, k);
        for (std::size_t step = 0; step < loop.size(); ++step) {
            appendNumber(out.text, k + 1);
            out.text += ',';
            appendNumber(out.text, step + 1);
            out.text += ',';
            appendCsvField(out.text, names[loop[step]]);
            // The count belongs to the loop and is repeated on each of its rows, so that every row
            // has as many fields as the heading.
            if (with_count) {
                out.text += ',';
                appendNumber(out.text, table.listed[k]);
            }
            out.text += '\n';
        }
        out.pieceDone();
    }
}

// An array with one object for each loop, its nodes without the closing one. The count is written
// in any case, so there is no flag for it. An empty table gives "[]".
void writeJson(const LoopTable& table, std::span<const std::string_view> names, Output& out) {
    out.text += "[";
    for (std::size_t k = 0; k < loopCount(table); ++k) {
        // The comma goes before each object but the first, so none trails after the last.
        out.text += k == 0 ? "\n  {\"nodes\": [" : ",\n  {\"nodes\": [";
        const std::span<const std::uint32_t> loop = loopAt(table, k);
        for (std::size_t step = 0; step < loop.size(); ++step) {
            if (step != 0) {
                out.text += ", ";
            }
            appendJsonString(out.text, names[loop[step]]);
        }
        out.text += "], \"listed\": ";
        appendNumber(out.text, table.listed[k]);
        out.text += '}';
        out.pieceDone();
    }
    out.text += loopCount(table) == 0 ? "]\n" : "\n]\n";
}

// Loop k's colour, "#rrggbb": hues a golden angle apart, so that loops listed near each other,
// which often share nodes, differ most; saturated and dark enough to read on white.
std::string loopColour(std::size_t k) {
    const double golden = 0.6180339887498949;
    // The fraction of k times the constant is the place on the colour circle, scaled to [0, 6) so
    // that its whole part picks one of six sectors. Loop 0 has hue 0 and gives "#c72828"; loop 1
    // has hue about 3.71, sector 3, and gives "#2856c7".
    const double hue = std::fmod(static_cast<double>(k) * golden, 1.0) * 6.0;
    const double value = 0.78;
    const double saturation = 0.8;
    const double chroma = value * saturation;
    const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    const double low = value - chroma;
    const int sector = static_cast<int>(hue);
    const double red[] = {chroma, x, 0, 0, x, chroma};
    const double green[] = {x, chroma, chroma, x, 0, 0};
    const double blue[] = {0, 0, x, chroma, chroma, x};
    const auto byte = [low](double part) {
        // `low` lifts all three parts by the same amount, which keeps each byte between 40 and 199
        // and so at two hex digits.
        return static_cast<unsigned>(std::lround((part + low) * 255.0));
    };
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", byte(red[sector]), byte(green[sector]),
                  byte(blue[sector]));
    return colour;
}

// An edge of the drawing and the loops that pass it, in order.
struct DrawnEdge {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    // Loop indices from 0, rising and without repeats, though a loop may pass the edge more than
    // once.
    std::vector<std::size_t> loops;
};

void writeDot(const LoopTable& table, std::span<const std::string_view> names, Output& out) {
    // Nodes and edges in order of first appearance, so that the same loops draw the same.
    std::vector<std::uint32_t> nodes;
    std::vector<bool> node_seen;
    std::vector<DrawnEdge> edges;
    // Maps an edge to its index in `edges`; an index stays good when that vector grows and moves
    // its elements.
    std::unordered_map<std::uint64_t, std::size_t> edge_places;
    for (std::size_t k = 0; k < loopCount(table); ++k) {
        const std::span<const std::uint32_t> loop = loopAt(table, k);
        for (std::size_t step = 0; step < loop.size(); ++step) {
            const std::uint32_t from = loop[step];
            // The remainder leads the last node back to the first: 1, 2, 0 gives the edges 1 to 2,
            // 2 to 0 and 0 to 1. A loop of one node gives an edge to itself.
            const std::uint32_t to = loop[(step + 1) % loop.size()];
            if (from >= node_seen.size()) {
                node_seen.resize(from + 1);
            }
            if (!node_seen[from]) {
                node_seen[from] = true;
                nodes.push_back(from);
            }
            // Both node numbers are packed into one key, `from` in the upper 32 bits, so that
            // direction counts: 1 to 2 is 4294967298 and 2 to 1 is 8589934593. A new key gets the
            // index of the element that is appended just below.
            const auto [place, added] =
                edge_places.try_emplace(std::uint64_t{from} << 32 | to, edges.size());
            if (added) {
                edges.emplace_back();
                edges.back().from = from;
                edges.back().to = to;
            }
            std::vector<std::size_t>& passing = edges[place->second].loops;
            // Loops are visited in rising order, so if k is already in the list it is the last
            // entry, and no search is needed.
            if (passing.empty() || passing.back() != k) {
                passing.push_back(k);
            }
        }
    }
    out.text +=
        "digraph loops {\n"
        "  node [shape=box, style=rounded, fontname=\"Helvetica,Arial,sans-serif\"];\n"
        "  edge [penwidth=1.5, arrowsize=0.8];\n";
    for (const std::uint32_t node : nodes) {
        out.text += "  ";
        appendDotId(out.text, names[node]);
        out.text += ";\n";
        out.pieceDone();
    }
    for (const DrawnEdge& edge : edges) {
        out.text += "  ";
        appendDotId(out.text, names[edge.from]);
        out.text += " -> ";
        appendDotId(out.text, names[edge.to]);
        out.text += " [color=\"";
        for (std::size_t k = 0; k < edge.loops.size(); ++k) {
            // Graphviz draws an edge whose colours are joined by colons as parallel lines, one for
            // each colour, so an edge shared by loops shows them all.
            out.text += (k == 0 ? "" : ":") + loopColour(edge.loops[k]);
        }
        out.text += edge.loops.size() == 1 ? "\", tooltip=\"loop " : "\", tooltip=\"loops ";
        for (std::size_t k = 0; k < edge.loops.size(); ++k) {
            out.text += k == 0 ? "" : ", ";
            // Counted from 1, which matches the loop column of the CSV form.
            appendNumber(out.text, edge.loops[k] + 1);
        }
        out.text += "\"];\n";
        out.pieceDone();
    }
    out.text += "}\n";
}

}  // namespace

// `names` is indexed by node number and has to cover every number in the table. `with_count`
// affects text and CSV alone. The sink may be called several times, and the pieces joined in order
// make up the output.
void writeLoops(LoopFormat format, const LoopTable& table, std::span<const std::string_view> names,
                bool with_count, const TextSink& sink) {
    Output out;
    out.sink = &sink;
    switch (format) {
        case LoopFormat::text:
            writeText(table, names, with_count, out);
            break;
        case LoopFormat::csv:
            writeCsv(table, names, with_count, out);
            break;
        case LoopFormat::json:
            writeJson(table, names, out);
            break;
        case LoopFormat::dot:
            writeDot(table, names, out);
            break;
    }
    // Hands over the last piece, which has not reached kPiece. An empty table in text form gives
    // no output, and the sink is not called at all.
    if (!out.text.empty()) {
        sink(out.text);
    }
}

}  // namespace loopfinder::names
