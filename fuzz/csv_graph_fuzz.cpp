// libFuzzer target for the CSV and TSV reader. The first byte chooses the separator, whether
// there is a header row, and the edge's two columns; the rest is the text, in a buffer of
// exactly its size so that the sanitizers see any read beyond it.
//
// A text the reader takes without an error must give the rows that a plain reference reader,
// a byte at a time through RFC 4180's rules, finds in it, edge for edge and line for line; any
// other text must give errors at lines and columns that exist.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/csv_graph.h"
#include "names/graph_format.h"

namespace {

using loopfinder::names::CsvOptions;

struct Edge {
    std::string from;
    std::string to;
    std::size_t line = 0;
};

struct Row {
    std::vector<std::string> fields;
    std::size_t line = 0;
};

// The rows of `text`, or nothing where the reader must give an error: a quote never closed,
// text after a closing quote, a carriage return without a line feed.
std::optional<std::vector<Row>> referenceRows(std::string_view text, char separator) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<Row> rows;
    std::size_t line = 1;
    std::size_t k = 0;
    while (k < text.size()) {
        if (text[k] == '\n' || text.substr(k, 2) == "\r\n") {
            k += text[k] == '\n' ? 1 : 2;
            ++line;
            continue;
        }
        Row row;
        row.line = line;
        while (true) {
            std::string field;
            if (k < text.size() && text[k] == '"') {
                ++k;
                while (true) {
                    if (k == text.size()) {
                        return std::nullopt;
                    }
                    if (text[k] == '"') {
                        if (k + 1 < text.size() && text[k + 1] == '"') {
                            field += '"';
                            k += 2;
                            continue;
                        }
                        ++k;
                        break;
                    }
                    line += text[k] == '\n' ? 1 : 0;
                    field += text[k++];
                }
            } else {
                while (k < text.size() && text[k] != separator && text[k] != '\n' &&
                       text[k] != '\r') {
                    field += text[k++];
                }
            }
            row.fields.push_back(field);
            if (k == text.size()) {
                break;
            }
            if (text[k] == separator) {
                ++k;
                continue;
            }
            if (text[k] == '\n' || text.substr(k, 2) == "\r\n") {
                k += text[k] == '\n' ? 1 : 2;
                ++line;
                break;
            }
            return std::nullopt;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t recipe = data[0];
    CsvOptions options;
    options.separator = (recipe & 1) != 0 ? '\t' : ',';
    options.header = (recipe & 2) != 0;
    options.from = std::to_string(1 + ((recipe >> 2) & 3));
    options.to = std::to_string(1 + ((recipe >> 4) & 3));
    const std::unique_ptr<char[]> buffer(new char[size - 1]);
    std::copy(data + 1, data + size, buffer.get());
    const std::string_view text(buffer.get(), size - 1);

    std::vector<Edge> edges;
    const std::vector<loopfinder::names::SourceError> errors = loopfinder::names::forEachCsvEdge(
        text, options, [&edges](std::string_view from, std::string_view to, std::size_t line) {
            Edge edge;
            edge.from = from;
            edge.to = to;
            edge.line = line;
            edges.push_back(std::move(edge));
        });
    std::size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    for (const auto& error : errors) {
        if (error.line < 1 || error.line > lines || error.column < 1 || error.message.empty()) {
            std::abort();
        }
    }
    for (const Edge& edge : edges) {
        if (loopfinder::names::nameProblem(edge.from) || loopfinder::names::nameProblem(edge.to)) {
            std::abort();
        }
    }
    if (!errors.empty()) {
        return 0;
    }
    const std::optional<std::vector<Row>> rows = referenceRows(text, options.separator);
    if (!rows) {
        std::abort();  // the reader took a text that is not CSV
    }
    const std::size_t from = std::stoul(options.from) - 1;
    const std::size_t to = std::stoul(options.to) - 1;
    std::vector<Edge> expected;
    for (std::size_t k = options.header ? 1 : 0; k < rows->size(); ++k) {
        const Row& row = (*rows)[k];
        if (from == to || row.fields.size() <= std::max(from, to)) {
            std::abort();  // a row the reader should have refused
        }
        Edge edge;
        edge.from = row.fields[from];
        edge.to = row.fields[to];
        edge.line = row.line;
        expected.push_back(std::move(edge));
    }
    if (expected.size() != edges.size()) {
        std::abort();
    }
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (edges[k].from != expected[k].from || edges[k].to != expected[k].to ||
            edges[k].line != expected[k].line) {
            std::abort();
        }
    }
    return 0;
}
