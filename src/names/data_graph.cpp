#include "names/data_graph.h"

#include <algorithm>
#include <cstdio>

#include "graph_input/data_error_text.h"
#include "graph_input/data_file.h"

namespace loopfinder::names {
namespace {

// The size of the pieces the reader is handed, as it reads a file.
constexpr std::size_t kReadPiece = 256 * 1024;

// Whether the first node line of `from` lists `to` among its neighbours, as the search asks.
bool isEdge(const DataGraph& graph, std::uint32_t from, NodeId to) {
    const NeighborIds neighbours = graph.nodes[graph.first_lines[from]].neighbors;
    return std::find(neighbours.begin(), neighbours.end(), to) != neighbours.end();
}

std::string edgeText(NodeId from, NodeId to) {
    return "no edge " + std::to_string(from) + " -> " + std::to_string(to);
}

}  // namespace

DataGraphRead readDataGraph(std::string_view text, std::string_view display_name) {
    DataGraphRead read;
    DataFileLists lists = readDataPieces(text, kReadPiece);
    if (lists.unreadable) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", lists.unreadable->byte);
        read.error =
            placeText(display_name, lists.unreadable->place) + ": invalid UTF-8 byte " + byte;
        return read;
    }
    if (lists.failure) {
        read.error = badNumberNote(display_name, *lists.failure);
        return read;
    }
    DataGraph& graph = read.graph;
    graph.nodes = std::move(lists.nodes);
    graph.numbers = makeIdIndex(graph.nodes);
    graph.first_lines.assign(graph.numbers.count, kNoIndex);
    for (std::size_t line = 0; line < graph.nodes.size(); ++line) {
        std::uint32_t& first = graph.first_lines[findId(graph.numbers, graph.nodes.ids[line])];
        if (first == kNoIndex) {
            first = static_cast<std::uint32_t>(line);
        }
    }
    return read;
}

std::optional<std::string> loopNumbers(const DataGraph& graph, std::span<const std::uint64_t> loop,
                                       std::vector<std::uint32_t>& numbers) {
    numbers.clear();
    if (loop.size() < 2 || loop.front() != loop.back()) {
        return std::string("it does not end at its first node");
    }
    for (std::size_t k = 0; k + 1 < loop.size(); ++k) {
        const std::uint32_t number = findId(graph.numbers, loop[k]);
        if (number == kNoIndex || !isEdge(graph, number, loop[k + 1])) {
            return edgeText(loop[k], loop[k + 1]);
        }
        numbers.push_back(number);
    }
    // Each node with its place, in order of node: a node entered twice is met twice in a row.
    // The message names the first that the walk enters again.
    std::vector<std::pair<std::uint32_t, std::size_t>> places;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        places.emplace_back(numbers[k], k);
    }
    std::sort(places.begin(), places.end());
    std::size_t again = numbers.size();
    for (std::size_t k = 1; k < places.size(); ++k) {
        if (places[k].first == places[k - 1].first) {
            again = std::min(again, places[k].second);
        }
    }
    if (again < numbers.size()) {
        return "it enters node " + std::to_string(loop[again]) + " twice";
    }
    return std::nullopt;
}

}  // namespace loopfinder::names
