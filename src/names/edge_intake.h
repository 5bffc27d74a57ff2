#pragma once

// Edges on their way into a named graph, for the readers of large files. A gigabyte's table of
// names is far bigger than the cache, so a reader that looked each name up as it read it would
// wait on memory at every name. The intake holds edges back instead: it begins each name's
// look-up as the edge comes in, in two steps (the name's table slot is brought into the cache at
// once, and the entry that slot holds some edges later), and adds the edge kEdgesHeld edges
// after, when both are at hand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "names/named_graph.h"

namespace loopfinder::names {

inline constexpr std::size_t kEdgesHeld = 16;

struct HeldEdge {
    std::string from;  // copies: the reader's text may be gone when the edge is added
    std::string to;
    std::size_t line = 0;
    std::uint64_t from_hash = 0;
    std::uint64_t to_hash = 0;
    bool same_from = false;  // the same first name as the edge before
};

struct EdgeIntake {
    NamedGraph* graph = nullptr;
    HeldEdge held[kEdgesHeld];
    std::size_t taken = 0;
    std::size_t added = 0;
    std::uint64_t from_id = 0;  // of the last edge added
};

// An intake into `graph`, which must outlive it.
void startIntake(EdgeIntake& intake, NamedGraph& graph);

// The edge from `from` to `to` (views that need to stay good during the call only), given on
// `line`, as addEdge takes it, once the edges before it are in.
void takeEdge(EdgeIntake& intake, std::string_view from, std::string_view to, std::size_t line);

// Adds the edges still held: after it, the graph holds every edge taken.
void finishIntake(EdgeIntake& intake);

}  // namespace loopfinder::names
