// The edge-list reader and the writers of Data.txt and names.txt, on an edge list shaped like
// bench/make_named_edges.sh's: package names, header paths, Java-style packages, Python modules
// and quoted service names, each node's ten edges one after the other, their targets at random.
// The whole-program figures, with the file read and written, come from bench/names_workloads.sh.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "names/edge_list.h"
#include "names/graph_files.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

constexpr std::uint64_t kNodes = 200'000;
constexpr std::uint64_t kEdgesEach = 10;

std::string nodeName(std::uint64_t node) {
    static const char* const kSyllables[] = {"ka",  "ro", "mi",  "tu",  "sel", "var",
                                             "din", "po", "lex", "qua", "bri", "zen"};
    const std::string a = kSyllables[node % 12];
    const std::string b = kSyllables[node / 12 % 12];
    const std::string number = std::to_string(node);
    switch (node % 5) {
        case 0:
            return "lib" + a + b + "-" + number;
        case 1:
            return "src/" + a + "/" + b + "_" + number + ".h";
        case 2:
            return "org." + a + "." + b + number;
        case 3:
            return "python3-" + a + b + number;
        default:
            return "\"" + a + b + " service " + number + "\"";
    }
}

// About 80 MB: two million edges.
const std::string& edgeListText() {
    static const std::string text = [] {
        std::string made;
        std::uint64_t state = 12345;
        for (std::uint64_t node = 1; node <= kNodes; ++node) {
            const std::string from = nodeName(node);
            for (std::uint64_t k = 0; k < kEdgesEach; ++k) {
                state = state * 6364136223846793005u + 1442695040888963407u;
                made += from + " -> " + nodeName((state >> 33) % kNodes + 1) + "\n";
            }
        }
        return made;
    }();
    return text;
}

void BM_ReadEdgeList(benchmark::State& state) {
    const std::string& text = edgeListText();
    for (auto _ : state) {
        NamedGraph graph;
        benchmark::DoNotOptimize(readEdgeListGraph(text, graph));
        benchmark::DoNotOptimize(edgeTally(graph).edges);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadEdgeList)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Data.txt and names.txt made a piece at a time and handed to a taker that keeps nothing.
void BM_WriteDataAndNames(benchmark::State& state) {
    NamedGraph graph;
    readEdgeListGraph(edgeListText(), graph);
    std::vector<std::uint64_t> chain;
    for (std::uint64_t id = 1; id <= nodeCount(graph); ++id) {
        chain.push_back(id);
    }
    std::size_t bytes = 0;
    const TakePiece count = [&bytes](std::string_view piece) {
        bytes += piece.size();
        benchmark::DoNotOptimize(piece.data());
        return true;
    };
    for (auto _ : state) {
        writeDataText(graph, chain, count);
        writeNamesText(graph, {}, count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteDataAndNames)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace loopfinder::names
