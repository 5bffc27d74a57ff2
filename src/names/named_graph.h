#pragma once

// A graph whose nodes have names, numbered for the program: every reader of a format builds it
// with addNode and addEdge, and everything after reads it through nodeCount, nameOf and
// successorsOf. It is made for edge lists of a gigabyte: each name is kept once in one arena and
// found through an open-addressing table, and each edge is a pair of 32-bit ids.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/widenable_array.h"
#include "names/edge_list.h"

namespace loopfinder::names {

// The most nodes a graph holds: its ids are kept in 32 bits. A graph that large (some 8 GB of
// names and more) is refused before it fills the memory.
inline constexpr std::uint64_t kMaxNodes = 0xFFFFFFFFu;

struct EdgeIds {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

// What the readers read of the edges: each node's successors one node after the other, repeats
// left out. Made from the edges given when it is first asked for, and again when more have come.
struct Adjacency {
    bool made = false;
    std::size_t nodes = 0;        // nodeCount when it was made
    std::size_t given_edges = 0;  // how many given edges it was made from
    // Node id u's successors are successors[starts[u - 1]] up to successors[starts[u]].
    std::vector<std::uint64_t> starts;
    std::vector<std::uint64_t> successors;
    std::size_t repeated_edges = 0;
    std::size_t first_repeat_line = 0;
};

// A slot of the table of names: the name's hash, and its entry in the arena (none in a free
// slot). A look-up meets the slot and then the entry, which holds the name and its id side by
// side: two places in memory, not four.
struct NameSlot {
    std::uint64_t hash = 0;
    const char* entry = nullptr;
};

// Where the names are kept: blocks that never move, so that an entry stays where it is (and a
// view of a name stays good) while the graph grows. Each is advised to use huge pages: look-ups
// land anywhere in them.
struct NameArena {
    std::vector<std::unique_ptr<char[]>> blocks;
    std::size_t used = 0;  // bytes of the last block
    std::size_t room = 0;  // its size
};

struct NamedGraph {
    // Every name once, as an entry: its size in bytes and its id, four bytes each, then the
    // name.
    NameArena names;
    std::vector<const char*> name_entries;  // node id - 1 → its entry
    // A power of two of slots, at most half of them taken, in memory advised to use huge pages:
    // a look-up goes anywhere in it.
    std::vector<NameSlot> slots;
    // The edges in the order they were given, repeats included, and the line of each.
    std::vector<EdgeIds> given_edges;
    WidenableArray<std::uint32_t> given_lines;
    std::size_t self_loops = 0;
    std::size_t first_self_loop_line = 0;
    // Made on first reading; a cache, so reading a graph keeps it const.
    mutable Adjacency adjacency;
};

// The id of the node named `name`, numbered from 1 in order of first appearance; a new name is
// a new node, with no edges. Throws std::length_error beyond kMaxNodes nodes.
std::uint64_t addNode(NamedGraph& graph, std::string_view name);

// The hash by which the table finds a name.
std::uint64_t nameHash(std::string_view name);

// addNode for a name whose hash is known: a reader that looks names up ahead hashes them once.
std::uint64_t addNode(NamedGraph& graph, std::string_view name, std::uint64_t hash);

// Hints for a reader that sees names coming: the slot where the look-up of `hash` starts, and
// then, once that slot has come into the cache, the entry it holds, are brought into the cache
// before addNode needs them. A hash that is not there yet costs nothing more.
void prefetchSlot(const NamedGraph& graph, std::uint64_t hash);
void prefetchEntry(const NamedGraph& graph, std::uint64_t hash);

// The id of the node named `name`, or 0 when the graph has no such node.
std::uint64_t findNode(const NamedGraph& graph, std::string_view name);

// The edge from `from` to `to`, numbering new names as addNode does. An edge given again is
// counted and kept once; a self loop is kept and counted. `line` (from 1; 0 where the format
// has none) is where a note on the first repeat or self loop points.
void addEdge(NamedGraph& graph, std::string_view from, std::string_view to, std::size_t line);

// The same between two ids that addNode gave, for a reader that knows them already.
void addEdgeBetween(NamedGraph& graph, std::uint64_t from, std::uint64_t to, std::size_t line);

// Room for `count` more edges, for a reader that knows how many may come.
void reserveEdges(NamedGraph& graph, std::size_t count);

std::size_t nodeCount(const NamedGraph& graph);

// The name of node `id` (from 1).
std::string_view nameOf(const NamedGraph& graph, std::uint64_t id);

// The ids that node `id` leads to, in the order their edges were first given, each once. The
// first call after new edges sorts them all: read the graph once it is built.
std::span<const std::uint64_t> successorsOf(const NamedGraph& graph, std::uint64_t id);

// What the notes on standard error say about the edges given.
struct EdgeTally {
    std::size_t edges = 0;  // distinct edges
    std::size_t repeated_edges = 0;
    std::size_t first_repeat_line = 0;
    std::size_t self_loops = 0;
    std::size_t first_self_loop_line = 0;
};
EdgeTally edgeTally(const NamedGraph& graph);

// A small edge list's edges into a graph, for tests and fixtures.
NamedGraph numberGraph(const std::vector<NamedEdge>& edges);

// The ids of `chain`'s names; an error for each name that is no node of `graph`.
struct ChainIds {
    std::vector<std::uint64_t> ids;
    std::vector<SourceError> errors;
};
ChainIds chainIds(const NamedGraph& graph, const std::vector<NamedPlace>& chain);

}  // namespace loopfinder::names
