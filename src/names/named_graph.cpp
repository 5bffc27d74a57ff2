#include "names/named_graph.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "common/invariant.h"
#include "common/open_address_table.h"
#include "graph_input/posix_file.h"
#include "names/file_pair_marks.h"

namespace loopfinder::names {
namespace {

constexpr std::size_t kFirstSlots = 1024;
// An entry's size and id, before its name.
constexpr std::size_t kEntryHead = 2 * sizeof(std::uint32_t);

// The first block of the arena; they double up to kLargestBlock.
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 64 * 1024 * 1024;

std::uint32_t entryField(const char* entry, std::size_t field) {
    std::uint32_t value = 0;
    std::memcpy(&value, entry + field * sizeof value, sizeof value);
    return value;
}

std::uint32_t entryId(const char* entry) {
    return entryField(entry, 1);
}

std::string_view entryName(const char* entry) {
    return {entry + kEntryHead, entryField(entry, 0)};
}

// Room for `size` bytes in the arena, in its last block or a new one.
char* arenaRoom(NameArena& arena, std::size_t size) {
    if (arena.room - arena.used < size) {
        const std::size_t next = arena.blocks.empty() ? kFirstBlock : 2 * arena.room;
        arena.room = std::max(std::min(next, kLargestBlock), size);
        arena.blocks.push_back(std::make_unique_for_overwrite<char[]>(arena.room));
        adviseHugePages(arena.blocks.back().get(), arena.room);
        arena.used = 0;
    }
    char* const room = arena.blocks.back().get() + arena.used;
    arena.used += size;
    return room;
}

// Where the probe for a name with `hash` starts: the high bits of the Fibonacci product, which
// depend on every bit of the hash.
std::size_t firstSlot(std::size_t slots, std::uint64_t hash) {
    return static_cast<std::size_t>(fibonacciHash(hash) >> (64 - std::countr_zero(slots)));
}

// The slot of the node named `name`, or the free slot where it belongs. The slots hold hash and
// entry together (probeSlot's keys lie apart from what marks a slot free, a second place in
// memory for every look-up); two names may share a hash, and then the probe goes on past the
// one whose name differs.
std::size_t slotOf(const NamedGraph& graph, std::string_view name, std::uint64_t hash) {
    const std::size_t mask = graph.slots.size() - 1;
    for (std::size_t slot = firstSlot(mask + 1, hash);; slot = (slot + 1) & mask) {
        const NameSlot& at = graph.slots[slot];
        if (at.entry == nullptr || (at.hash == hash && entryName(at.entry) == name)) {
            return slot;
        }
    }
}

// Twice the slots (or the first ones), each name moved by the hash it keeps.
void growTable(NamedGraph& graph) {
    const std::size_t count = graph.slots.empty() ? kFirstSlots : 2 * graph.slots.size();
    std::vector<NameSlot> slots;
    slots.reserve(count);
    adviseHugePages(reinterpret_cast<char*>(slots.data()), count * sizeof(NameSlot));
    slots.resize(count);
    const std::size_t mask = count - 1;
    for (const NameSlot& old : graph.slots) {
        if (old.entry == nullptr) {
            continue;
        }
        std::size_t slot = firstSlot(count, old.hash);
        while (slots[slot].entry != nullptr) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = old;
    }
    graph.slots = std::move(slots);
}

// Node u's successors as given, u's first edge first, at starts[u - 1] up to starts[u]: a
// counting sort of the edges by the node they leave, which keeps their order.
void placeSuccessors(const NamedGraph& graph, Adjacency& adjacency) {
    const std::size_t nodes = nodeCount(graph);
    std::vector<std::uint64_t>& starts = adjacency.starts;
    starts.assign(nodes + 1, 0);
    for (const EdgeIds& edge : graph.given_edges) {
        ++starts[edge.from];
    }
    for (std::size_t u = 1; u <= nodes; ++u) {
        starts[u] += starts[u - 1];
    }
    // starts[u - 1] is where u's successors start, and walks along them as they are placed.
    adjacency.successors.resize(graph.given_edges.size());
    for (const EdgeIds& edge : graph.given_edges) {
        adjacency.successors[starts[edge.from - 1]++] = edge.to;
    }
    // Each starts[u - 1] now holds where u's successors end: one step back to the start.
    for (std::size_t u = nodes; u > 0; --u) {
        starts[u] = starts[u - 1];
    }
    starts[0] = 0;
}

// The line of the first repeat in the order the edges were given. Node u's first repeat is
// its edge number rank[u] - 1 (from 0; rank 0 for a node without repeats), and the earliest of
// these in the given order is the first of all.
std::size_t firstRepeatLine(const NamedGraph& graph, const std::vector<std::uint32_t>& rank,
                            std::vector<std::uint32_t>& edges_seen) {
    std::fill(edges_seen.begin(), edges_seen.end(), 0);
    for (std::size_t k = 0; k < graph.given_edges.size(); ++k) {
        const std::uint32_t from = graph.given_edges[k].from;
        if (++edges_seen[from] == rank[from]) {
            return graph.given_lines[k];
        }
    }
    LOOPFINDER_ASSERT(false);
    return 0;
}

// Leaves each node's repeated successors out, keeping the first of each, and counts them.
void dropRepeats(const NamedGraph& graph, Adjacency& adjacency) {
    const std::size_t nodes = nodeCount(graph);
    std::vector<std::uint64_t>& starts = adjacency.starts;
    std::vector<std::uint64_t>& successors = adjacency.successors;
    // seen[v] == u once u's successors hold v.
    std::vector<std::uint32_t> seen(nodes + 1, 0);
    std::vector<std::uint32_t> rank;  // as firstRepeatLine takes it; made at the first repeat
    std::size_t kept = 0;
    for (std::size_t u = 1; u <= nodes; ++u) {
        const std::size_t begin = starts[u - 1];
        const std::size_t end = starts[u];
        starts[u - 1] = kept;
        for (std::size_t k = begin; k < end; ++k) {
            const std::uint64_t v = successors[k];
            if (seen[v] != u) {
                seen[v] = static_cast<std::uint32_t>(u);
                successors[kept++] = v;
            } else if (kept - starts[u - 1] == k - begin) {
                rank.resize(nodes + 1, 0);
                rank[u] = static_cast<std::uint32_t>(k - begin + 1);
            }
        }
    }
    starts[nodes] = kept;
    adjacency.repeated_edges = successors.size() - kept;
    successors.resize(kept);
    if (adjacency.repeated_edges > 0) {
        adjacency.first_repeat_line = firstRepeatLine(graph, rank, seen);
    }
}

const Adjacency& adjacencyOf(const NamedGraph& graph) {
    Adjacency& adjacency = graph.adjacency;
    if (adjacency.made && adjacency.nodes == nodeCount(graph) &&
        adjacency.given_edges == graph.given_edges.size()) {
        return adjacency;
    }
    adjacency.repeated_edges = 0;
    adjacency.first_repeat_line = 0;
    placeSuccessors(graph, adjacency);
    dropRepeats(graph, adjacency);
    adjacency.nodes = nodeCount(graph);
    adjacency.given_edges = graph.given_edges.size();
    adjacency.made = true;
    return adjacency;
}

}  // namespace

std::uint64_t nameHash(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

std::uint64_t addNode(NamedGraph& graph, std::string_view name) {
    return addNode(graph, name, nameHash(name));
}

std::uint64_t addNode(NamedGraph& graph, std::string_view name, std::uint64_t hash) {
    if (2 * (nodeCount(graph) + 1) > graph.slots.size()) {
        growTable(graph);
    }
    NameSlot& slot = graph.slots[slotOf(graph, name, hash)];
    if (slot.entry != nullptr) {
        return entryId(slot.entry);
    }
    if (nodeCount(graph) >= kMaxNodes || name.size() > 0xFFFFFFFFu) {
        throw std::length_error(nodeCount(graph) >= kMaxNodes
                                    ? "a graph of more than 4294967295 nodes"
                                    : "a name of more than 4294967295 bytes");
    }
    const auto id = static_cast<std::uint32_t>(nodeCount(graph) + 1);
    const std::uint32_t head[2] = {static_cast<std::uint32_t>(name.size()), id};
    char* const entry = arenaRoom(graph.names, kEntryHead + name.size());
    std::memcpy(entry, head, kEntryHead);
    std::memcpy(entry + kEntryHead, name.data(), name.size());
    graph.name_entries.push_back(entry);
    slot.hash = hash;
    slot.entry = entry;
    return id;
}

void prefetchSlot(const NamedGraph& graph, std::uint64_t hash) {
    if (!graph.slots.empty()) {
        __builtin_prefetch(&graph.slots[firstSlot(graph.slots.size(), hash)]);
    }
}

void prefetchEntry(const NamedGraph& graph, std::uint64_t hash) {
    if (!graph.slots.empty()) {
        const NameSlot& slot = graph.slots[firstSlot(graph.slots.size(), hash)];
        if (slot.entry != nullptr && slot.hash == hash) {
            __builtin_prefetch(slot.entry);
        }
    }
}

std::uint64_t findNode(const NamedGraph& graph, std::string_view name) {
    if (graph.slots.empty()) {
        return 0;
    }
    const NameSlot& slot = graph.slots[slotOf(graph, name, nameHash(name))];
    return slot.entry == nullptr ? 0 : entryId(slot.entry);
}

void addEdge(NamedGraph& graph, std::string_view from_name, std::string_view to_name,
             std::size_t line) {
    const std::uint64_t from = addNode(graph, from_name);
    addEdgeBetween(graph, from, addNode(graph, to_name), line);
}

void addEdgeBetween(NamedGraph& graph, std::uint64_t from, std::uint64_t to, std::size_t line) {
    LOOPFINDER_ASSERT(from >= 1 && from <= nodeCount(graph) && to >= 1 && to <= nodeCount(graph));
    if (from == to && graph.self_loops++ == 0) {
        graph.first_self_loop_line = line;
    }
    EdgeIds edge;
    edge.from = static_cast<std::uint32_t>(from);
    edge.to = static_cast<std::uint32_t>(to);
    graph.given_edges.push_back(edge);
    graph.given_lines.push_back(line);
}

void reserveEdges(NamedGraph& graph, std::size_t count) {
    graph.given_edges.reserve(graph.given_edges.size() + count);
    graph.given_lines.reserve(graph.given_lines.size() + count);
}

std::size_t nodeCount(const NamedGraph& graph) {
    return graph.name_entries.size();
}

std::string_view nameOf(const NamedGraph& graph, std::uint64_t id) {
    LOOPFINDER_ASSERT(id >= 1 && id <= nodeCount(graph));
    return entryName(graph.name_entries[id - 1]);
}

std::span<const std::uint64_t> successorsOf(const NamedGraph& graph, std::uint64_t id) {
    LOOPFINDER_ASSERT(id >= 1 && id <= nodeCount(graph));
    const Adjacency& adjacency = adjacencyOf(graph);
    return std::span<const std::uint64_t>(adjacency.successors)
        .subspan(adjacency.starts[id - 1], adjacency.starts[id] - adjacency.starts[id - 1]);
}

EdgeTally edgeTally(const NamedGraph& graph) {
    const Adjacency& adjacency = adjacencyOf(graph);
    EdgeTally tally;
    tally.edges = adjacency.successors.size();
    tally.repeated_edges = adjacency.repeated_edges;
    tally.first_repeat_line = adjacency.first_repeat_line;
    tally.self_loops = graph.self_loops;
    tally.first_self_loop_line = graph.first_self_loop_line;
    return tally;
}

NamedGraph numberGraph(const std::vector<NamedEdge>& edges) {
    NamedGraph graph;
    for (const NamedEdge& edge : edges) {
        addEdge(graph, edge.from, edge.to, edge.line);
    }
    return graph;
}

ChainIds chainIds(const NamedGraph& graph, const std::vector<NamedPlace>& chain) {
    ChainIds result;
    for (const NamedPlace& place : chain) {
        const std::uint64_t id = findNode(graph, place.name);
        if (id == 0) {
            result.errors.push_back({place.line, place.column,
                                     writtenName(place.name) + " is no node of the edge list"});
        } else {
            result.ids.push_back(id);
        }
    }
    return result;
}

}  // namespace loopfinder::names
