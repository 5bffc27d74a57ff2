#include "names/named_graph.h"

namespace loopfinder::names {

std::uint64_t addNode(NamedGraph& graph, std::string_view name) {
    const auto [place, added] = graph.ids.try_emplace(std::string(name), graph.names.size() + 1);
    if (added) {
        graph.names.emplace_back(name);
        graph.successors.emplace_back();
    }
    return place->second;
}

void addEdge(NamedGraph& graph, std::string_view from_name, std::string_view to_name,
             std::size_t line) {
    const std::uint64_t from = addNode(graph, from_name);
    const std::uint64_t to = addNode(graph, to_name);
    if (from == to && graph.self_loops++ == 0) {
        graph.first_self_loop_line = line;
    }
    if (!graph.edge_set.emplace(from, to).second) {
        if (graph.duplicate_edges++ == 0) {
            graph.first_duplicate_line = line;
        }
        return;
    }
    graph.successors[from - 1].push_back(to);
    ++graph.edges;
}

std::size_t nodeCount(const NamedGraph& graph) {
    return graph.names.size();
}

std::string_view nameOf(const NamedGraph& graph, std::uint64_t id) {
    return graph.names[id - 1];
}

std::span<const std::uint64_t> successorsOf(const NamedGraph& graph, std::uint64_t id) {
    return graph.successors[id - 1];
}

NamedGraph numberGraph(const std::vector<NamedEdge>& edges) {
    NamedGraph graph;
    for (const NamedEdge& edge : edges) {
        addEdge(graph, edge.from, edge.to, edge.line);
    }
    return graph;
}

ChainIds chainIds(const NamedGraph& graph, const std::vector<NamedPlace>& chain) {
    std::unordered_map<std::string_view, std::uint64_t> ids;
    for (std::size_t k = 0; k < graph.names.size(); ++k) {
        ids.emplace(graph.names[k], k + 1);
    }
    ChainIds result;
    for (const NamedPlace& place : chain) {
        const auto found = ids.find(place.name);
        if (found == ids.end()) {
            result.errors.push_back({place.line, place.column,
                                     writtenName(place.name) + " is no node of the edge list"});
        } else {
            result.ids.push_back(found->second);
        }
    }
    return result;
}

std::string dataFileText(const NamedGraph& graph, const std::vector<std::uint64_t>& chain) {
    std::string text;
    const auto appendIds = [&](const std::vector<std::uint64_t>& ids) {
        for (std::size_t k = 0; k < ids.size(); ++k) {
            text += (k == 0 ? "" : ",") + std::to_string(ids[k]);
        }
        text += '\n';
    };
    for (std::size_t k = 0; k < graph.successors.size(); ++k) {
        if (!graph.successors[k].empty()) {
            text += std::to_string(k + 1) + ":";
            appendIds(graph.successors[k]);
        }
    }
    // One id alone would be no chain line: no comma.
    if (chain.size() >= 2) {
        appendIds(chain);
    }
    return text;
}

std::string namesFileText(const NamedGraph& graph) {
    std::string text;
    for (std::size_t k = 0; k < graph.names.size(); ++k) {
        text += std::to_string(k + 1) + "\t" + graph.names[k] + "\n";
    }
    return text;
}

}  // namespace loopfinder::names
