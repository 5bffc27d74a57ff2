#include "names/cycle_chain.h"

#include <algorithm>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/hawick_circuits.hpp>
#include <boost/graph/tiernan_all_cycles.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/invariant.h"
#include "names/strong_groups.h"

namespace loopfinder::names {
namespace {

using Clock = std::chrono::steady_clock;
using Vertex = std::uint32_t;
// Node ids, each leading to the next, the last to the first.
using Cycle = std::vector<std::uint64_t>;

// ---- The groups to search, each as a graph of its own ----

using GroupGraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, boost::no_property,
                                       boost::no_property, Vertex, std::size_t>;

struct Group {
    std::vector<std::uint64_t> ids;  // vertex → node id
    GroupGraph graph;
};

// The strongly connected groups that hold a cycle of three nodes or more, with the edges inside
// each: every cycle lies within one group, so the searches never look at the rest.
std::vector<Group> searchedGroups(const NamedGraph& graph, const std::vector<StrongGroup>& strong) {
    constexpr Vertex kOutside = std::numeric_limits<Vertex>::max();
    std::vector<Vertex> vertex_of(nodeCount(graph) + 1, kOutside);
    std::vector<Group> groups;
    for (const StrongGroup& group : strong) {
        if (!group.holds_long_cycle) {
            continue;
        }
        for (std::size_t v = 0; v < group.ids.size(); ++v) {
            vertex_of[group.ids[v]] = static_cast<Vertex>(v);
        }
        std::vector<std::pair<Vertex, Vertex>> edges;
        for (std::size_t v = 0; v < group.ids.size(); ++v) {
            for (const std::uint64_t to : successorsOf(graph, group.ids[v])) {
                // A node of another group has its own vertex number, so membership is checked
                // against the ids; a self loop is no cycle that loopfinder lists.
                const Vertex w = vertex_of[to];
                if (w != kOutside && w < group.ids.size() && group.ids[w] == to && w != v) {
                    edges.emplace_back(static_cast<Vertex>(v), w);
                }
            }
        }
        groups.emplace_back();
        groups.back().ids = group.ids;
        groups.back().graph =
            GroupGraph(boost::edges_are_sorted, edges.begin(), edges.end(), group.ids.size());
    }
    return groups;
}

// ---- Stopping the enumerations ----

struct Stop {};  // thrown through an enumeration to end it

// A search between two cycles can take long on a large group, so the clock is read as the
// search walks edges, not only when a cycle is found.
struct Stopwatch {
    Clock::time_point deadline;
    unsigned until_check = 0;
};

// Keeps every edge; only looks at the clock now and then, and ends the search past the deadline.
struct WithinTime {
    Stopwatch* watch = nullptr;
    template <typename Edge>
    bool operator()(const Edge&) const {
        if (watch->until_check-- == 0) {
            if (Clock::now() >= watch->deadline) {
                throw Stop{};
            }
            watch->until_check = 1023;
        }
        return true;
    }
};

using TimedGraph = boost::filtered_graph<GroupGraph, WithinTime>;

// Boost's concept check for a graph with vertex indices, which tiernan_all_cycles makes, asks
// for this though the enumeration never calls it: a group's vertices are numbered 0 to n - 1
// when it is built and never change.
[[maybe_unused]] void renumber_vertex_indices(TimedGraph&) {}

// ---- Keeping the shortest cycles found ----

// The `keep` shortest of the cycles offered (of one length, the first offered), at most
// `longest` nodes each.
struct ShortestCycles {
    std::size_t keep = 0;
    std::size_t longest = 0;
    std::vector<Cycle> cycles;
};

void sortAndTrim(ShortestCycles& store) {
    LOOPFINDER_ASSERT(store.keep > 0);
    std::stable_sort(store.cycles.begin(), store.cycles.end(),
                     [](const Cycle& a, const Cycle& b) { return a.size() < b.size(); });
    if (store.cycles.size() > store.keep) {
        store.cycles.resize(store.keep);
        store.longest = store.cycles.back().size();
    }
}

template <typename Path>
void offer(ShortestCycles& store, const Path& path, const std::vector<std::uint64_t>& ids) {
    if (path.size() > store.longest) {
        return;
    }
    Cycle& cycle = store.cycles.emplace_back();
    cycle.reserve(path.size());
    for (const Vertex v : path) {
        cycle.push_back(ids[v]);
    }
    if (store.cycles.size() >= 2 * store.keep) {
        sortAndTrim(store);
    }
}

struct Census {
    std::size_t counted = 0;  // cycles of three nodes or more
    std::size_t max_count = 0;
    ShortestCycles shortest;
};

// Counts each cycle of three nodes or more that an enumeration finds and keeps the shortest.
struct CycleCollector {
    Census* census = nullptr;
    const std::vector<std::uint64_t>* ids = nullptr;
    std::size_t length = 3;  // the shortest counted

    template <typename Path, typename Graph>
    void cycle(const Path& path, const Graph&) {
        if (path.size() < length) {
            return;
        }
        offer(census->shortest, path, *ids);
        if (++census->counted >= census->max_count) {
            throw Stop{};
        }
    }
};

// Hawick and James's enumeration finds every elementary cycle once, in time linear in the
// graph per cycle, but in no order of length. It recurses once per node of the path it walks,
// which can be the whole group: some 300 bytes of stack a node in an optimised build, 2 to 4 KB
// under AddressSanitizer. Groups larger than this are left to the search by length alone.
constexpr std::size_t kDeepestSearch = 1000;

// Counts every cycle while time lasts, keeping the shortest; true when it counted them all.
bool countAll(const std::vector<Group>& groups, Census& census, Clock::time_point deadline) {
    if (std::any_of(groups.begin(), groups.end(),
                    [](const Group& g) { return g.ids.size() > kDeepestSearch; })) {
        return false;
    }
    Stopwatch watch;
    watch.deadline = deadline;
    try {
        for (const Group& group : groups) {
            const TimedGraph timed(group.graph, WithinTime{&watch});
            boost::hawick_circuits(timed, CycleCollector{&census, &group.ids, 3});
        }
    } catch (const Stop&) {
        return false;
    }
    return true;
}

// ---- The chain ----

// Whether a -> b is an edge, by each node's successors, sorted when first asked.
struct EdgeLookup {
    const NamedGraph* graph = nullptr;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> sorted;
};

bool hasEdge(EdgeLookup& lookup, std::uint64_t from, std::uint64_t to) {
    auto [place, added] = lookup.sorted.try_emplace(from);
    if (added) {
        const std::span<const std::uint64_t> successors = successorsOf(*lookup.graph, from);
        place->second.assign(successors.begin(), successors.end());
        std::sort(place->second.begin(), place->second.end());
    }
    return std::binary_search(place->second.begin(), place->second.end(), to);
}

// A cycle written from its smallest id, so that each cycle has one form however it is entered.
Cycle canonical(std::span<const std::uint64_t> cycle) {
    Cycle form(cycle.begin(), cycle.end());
    std::rotate(form.begin(), std::min_element(form.begin(), form.end()), form.end());
    return form;
}

// Cycles kept for each id the chain may hold: more than it can take, so that it has cycles to
// choose from that share ids with it.
constexpr std::size_t kKeptPerChainId = 16;

struct ChainBuilder {
    std::size_t max_ids = 0;
    std::vector<std::uint64_t> ids;
    std::set<Cycle> covered;  // in canonical form
    std::size_t loops = 0;
    bool full = false;
    EdgeLookup edges;
    std::unordered_set<std::uint64_t> seen;  // scratch
};

// Adds `id` to the chain and notes the loops that loopfinder finds in the stretches that end
// there: each starts further back while its ids stay different and each leads to the next, and
// is a loop when the last leads back to the first.
void appendId(ChainBuilder& chain, std::uint64_t id) {
    chain.ids.push_back(id);
    const std::size_t end = chain.ids.size() - 1;
    chain.seen.clear();
    chain.seen.insert(id);
    for (std::size_t start = end; start-- > 0;) {
        const std::uint64_t first = chain.ids[start];
        if (!hasEdge(chain.edges, first, chain.ids[start + 1]) ||
            !chain.seen.insert(first).second) {
            return;
        }
        if (end - start >= 2 && hasEdge(chain.edges, id, first)) {
            ++chain.loops;
            chain.covered.insert(canonical(std::span(chain.ids).subspan(start, end - start + 1)));
        }
    }
}

// How many of the chain's last ids the cycle can share, entered at `place`, where it holds the
// chain's last id: the longest k such that the chain ends with the k ids of the cycle that lead
// up to that place. At most one less than the cycle's length.
std::size_t overlap(const std::vector<std::uint64_t>& chain, const Cycle& cycle,
                    std::size_t place) {
    const std::size_t length = cycle.size();
    std::size_t shared = 1;
    while (shared < length - 1 && shared < chain.size() &&
           chain[chain.size() - 1 - shared] == cycle[(place + length - shared) % length]) {
        ++shared;
    }
    return shared;
}

// The chain through `cycles`, sorted by length: the shortest first; then, where cycles can start
// with the chain's last ids (sharing a node or an edge with the one before), the one of them
// that adds the fewest ids, the shorter of two that add as many; else the shortest left.
// Consecutive cycles that share ids save them, and the stretches across them often close into
// loops too. Stops when the next cycle does not fit; leaves out a cycle already covered.
ChainBuilder chainThrough(const NamedGraph& graph, const std::vector<Cycle>& cycles,
                          std::size_t max_ids) {
    ChainBuilder chain;
    chain.max_ids = max_ids;
    chain.edges.graph = &graph;
    // Where each node stands in each cycle.
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::size_t, std::size_t>>> places;
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        for (std::size_t p = 0; p < cycles[c].size(); ++p) {
            places[cycles[c][p]].emplace_back(c, p);
        }
    }
    std::vector<bool> done(cycles.size(), false);
    const auto wanted = [&](std::size_t c) {
        if (!done[c] && chain.covered.contains(canonical(cycles[c]))) {
            done[c] = true;
        }
        return !done[c];
    };
    std::size_t shortest = 0;  // the first cycle not done
    for (;;) {
        // The cycle goes on from its place `best_place`, after the chain's last `best_shared`
        // ids, which are its own.
        std::size_t best = cycles.size();
        std::size_t best_place = 0;
        std::size_t best_shared = 0;
        const auto places_of_last =
            chain.ids.empty() ? places.end() : places.find(chain.ids.back());
        if (places_of_last != places.end()) {
            const auto cost = [&](std::size_t c, std::size_t shared) {
                return std::pair(cycles[c].size() - shared, cycles[c].size());
            };
            for (const auto& [c, p] : places_of_last->second) {
                if (!wanted(c)) {
                    continue;
                }
                const std::size_t shared = overlap(chain.ids, cycles[c], p);
                if (best == cycles.size() || cost(c, shared) < cost(best, best_shared)) {
                    best = c;
                    best_place = p;
                    best_shared = shared;
                }
            }
        }
        if (best == cycles.size()) {
            while (shortest < cycles.size() && !wanted(shortest)) {
                ++shortest;
            }
            if (shortest == cycles.size()) {
                return chain;
            }
            best = shortest;
            best_place = cycles[best].size() - 1;
        }
        const Cycle& cycle = cycles[best];
        if (chain.ids.size() + cycle.size() - best_shared > chain.max_ids) {
            chain.full = true;
            return chain;
        }
        for (std::size_t k = 1; k <= cycle.size() - best_shared; ++k) {
            appendId(chain, cycle[(best_place + k) % cycle.size()]);
        }
        done[best] = true;
        LOOPFINDER_ASSERT(chain.covered.contains(canonical(cycle)));
    }
}

// Tiernan's enumeration with a length bound finds the cycles of one length at a time, the
// shortest first, however many longer ones there are; it walks the shorter paths again for
// each length, which costs less than the longer ones it leaves alone. The chain is made anew
// after each length, until it is full. Returns true when it went through every length and so
// counted every cycle.
bool chainThroughShortest(const NamedGraph& graph, const std::vector<Group>& groups, Census& census,
                          Clock::time_point deadline, ChainBuilder& chain) {
    std::size_t largest = 0;
    for (const Group& group : groups) {
        largest = std::max(largest, group.ids.size());
    }
    const std::size_t max_ids = chain.max_ids;
    const std::size_t keep = census.shortest.keep;
    std::vector<Cycle> found;
    Stopwatch watch;
    watch.deadline = deadline;
    for (std::size_t length = 3; length <= largest; ++length) {
        census.shortest.cycles.clear();
        census.shortest.keep = keep - found.size();
        census.shortest.longest = length;
        bool stopped = false;
        try {
            for (const Group& group : groups) {
                if (group.ids.size() >= length) {
                    const TimedGraph timed(group.graph, WithinTime{&watch});
                    boost::tiernan_all_cycles(timed, CycleCollector{&census, &group.ids, length},
                                              length, length);
                }
            }
        } catch (const Stop&) {
            stopped = true;
        }
        sortAndTrim(census.shortest);
        std::move(census.shortest.cycles.begin(), census.shortest.cycles.end(),
                  std::back_inserter(found));
        chain = chainThrough(graph, found, max_ids);
        if (stopped || chain.full || found.size() >= keep || length >= max_ids) {
            return false;
        }
    }
    return true;
}

}  // namespace

CycleChain cycleChain(const NamedGraph& graph, const CycleChainLimits& limits) {
    const Clock::time_point start = Clock::now();
    CycleChain result;
    const std::vector<StrongGroup> strong = strongGroups(graph);
    if (strong.empty()) {
        result.count_complete = true;
        return result;
    }
    const std::vector<Group> groups = searchedGroups(graph, strong);
    if (groups.empty()) {
        result.cycles = GraphCycles::only_two_node;
        result.count_complete = true;
        return result;
    }
    result.cycles = GraphCycles::three_or_more;

    Census census;
    census.max_count = limits.max_count;
    census.shortest.keep = kKeptPerChainId * limits.max_ids + kKeptPerChainId;
    census.shortest.longest = limits.max_ids;

    // First every cycle, for at most half the time: when they are few, that is all of them,
    // counted, and the shortest in order. Otherwise the shortest a length at a time.
    ChainBuilder chain;
    if (countAll(groups, census, start + limits.time / 2)) {
        result.count_complete = true;
        sortAndTrim(census.shortest);
        chain = chainThrough(graph, census.shortest.cycles, limits.max_ids);
    } else {
        const std::size_t counted_first = census.counted;
        census.counted = 0;
        chain.max_ids = limits.max_ids;
        result.count_complete =
            chainThroughShortest(graph, groups, census, start + limits.time, chain);
        census.counted = std::max(census.counted, counted_first);
    }
    LOOPFINDER_ASSERT(chain.ids.size() <= limits.max_ids);
    LOOPFINDER_ASSERT(!result.count_complete || chain.covered.size() <= census.counted);
    result.cycles_counted = std::max(census.counted, chain.covered.size());
    result.ids = std::move(chain.ids);
    result.cycles_covered = chain.covered.size();
    result.loops_listed = chain.loops;
    return result;
}

}  // namespace loopfinder::names
