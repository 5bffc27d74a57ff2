#include "names/strong_groups.h"

#include <algorithm>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/strong_components.hpp>
#include <boost/property_map/property_map.hpp>
#include <boost/range/iterator_range.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace loopfinder::names {
namespace {

using Vertex = std::uint32_t;
using Digraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, boost::no_property,
                                       boost::no_property, Vertex, std::size_t>;

// The graph with vertex id - 1 for node id, self loops left out (they join no group).
Digraph digraphOf(const NamedGraph& graph) {
    const std::size_t nodes = nodeCount(graph);
    if (nodes > std::numeric_limits<Vertex>::max()) {
        throw std::length_error("strongly connected groups of more than 2^32 - 1 nodes");
    }
    std::vector<std::pair<Vertex, Vertex>> edges;
    for (std::uint64_t id = 1; id <= nodes; ++id) {
        for (const std::uint64_t to : successorsOf(graph, id)) {
            if (to != id) {
                edges.emplace_back(static_cast<Vertex>(id - 1), static_cast<Vertex>(to - 1));
            }
        }
    }
    return Digraph(boost::edges_are_sorted, edges.begin(), edges.end(), nodes);
}

// A strongly connected group without a cycle of three nodes or more is a tree whose every edge
// goes both ways: an edge a -> b without b -> a closes, with the shortest way back from b, a
// cycle of at least three nodes, and a cycle of three or more among two-way edges is one too.
// Such a tree has 2 (n - 1) edges, so a group with another count holds a long cycle.
bool everyEdgeGoesBothWays(std::vector<std::pair<Vertex, Vertex>>& edges) {
    std::sort(edges.begin(), edges.end());
    return std::all_of(edges.begin(), edges.end(), [&](const std::pair<Vertex, Vertex>& edge) {
        return std::binary_search(edges.begin(), edges.end(),
                                  std::pair<Vertex, Vertex>(edge.second, edge.first));
    });
}

}  // namespace

std::vector<StrongGroup> strongGroups(const NamedGraph& graph) {
    const Digraph digraph = digraphOf(graph);
    const std::size_t nodes = num_vertices(digraph);
    std::vector<Vertex> component(nodes);
    const std::size_t components = boost::strong_components(
        digraph,
        boost::make_iterator_property_map(component.begin(), get(boost::vertex_index, digraph)));

    // Each component of two nodes or more becomes a group; its nodes go in ascending order.
    constexpr std::size_t kNoGroup = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> size(components, 0);
    for (const Vertex c : component) {
        ++size[c];
    }
    std::vector<std::size_t> group_of(components, kNoGroup);
    std::vector<StrongGroup> groups;
    for (Vertex v = 0; v < nodes; ++v) {
        const Vertex c = component[v];
        if (size[c] < 2) {
            continue;
        }
        if (group_of[c] == kNoGroup) {
            group_of[c] = groups.size();
            groups.emplace_back();
            groups.back().ids.reserve(size[c]);
        }
        groups[group_of[c]].ids.push_back(std::uint64_t{v} + 1);
    }

    // Whether each group of three nodes or more holds a long cycle: by its count of inner edges,
    // and for a count that a tree of two-node cycles has, by those edges themselves.
    std::vector<std::size_t> inner_edges(groups.size(), 0);
    const auto innerEdgesOf = [&](Vertex v, auto&& each) {
        for (const Vertex to : boost::make_iterator_range(adjacent_vertices(v, digraph))) {
            if (component[to] == component[v]) {
                each(to);
            }
        }
    };
    for (Vertex v = 0; v < nodes; ++v) {
        const std::size_t g = group_of[component[v]];
        if (g != kNoGroup) {
            innerEdgesOf(v, [&](Vertex) { ++inner_edges[g]; });
        }
    }
    std::vector<std::vector<std::pair<Vertex, Vertex>>> tree_like(groups.size());
    for (Vertex v = 0; v < nodes; ++v) {
        const std::size_t g = group_of[component[v]];
        if (g != kNoGroup && inner_edges[g] == 2 * (groups[g].ids.size() - 1)) {
            innerEdgesOf(v, [&](Vertex to) { tree_like[g].emplace_back(v, to); });
        }
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].holds_long_cycle =
            groups[g].ids.size() >= 3 && (inner_edges[g] != 2 * (groups[g].ids.size() - 1) ||
                                          !everyEdgeGoesBothWays(tree_like[g]));
    }

    // Found in order of their first id; a stable sort keeps that order among equal sizes.
    std::stable_sort(groups.begin(), groups.end(), [](const StrongGroup& a, const StrongGroup& b) {
        return a.ids.size() > b.ids.size();
    });
    return groups;
}

}  // namespace loopfinder::names
