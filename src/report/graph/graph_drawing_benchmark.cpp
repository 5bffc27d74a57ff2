#include <benchmark/benchmark.h>

#include <random>

#include "report/graph/graph_drawing.h"
#include "report/layout/node_layout.h"
#include "report/layout/picture_geometry.h"
#include "report/raster/canvas_band.h"
#include "report/raster/freetype_library.h"

namespace loopfinder {
namespace {

// Every node leads to every other; the chain 1..n makes every stretch of three or more a loop:
// 143 nodes give 10,011 loops.
struct CompleteGraph {
    NodeList nodes;
    Chain chain;
    LoopList loops;
};

CompleteGraph makeCompleteGraph(std::size_t size) {
    CompleteGraph graph;
    for (NodeId id = 1; id <= size; ++id) {
        Node node{id, {}};
        for (NodeId other = 1; other <= size; ++other) {
            if (other != id) {
                node.neighbors.push_back(other);
            }
        }
        graph.nodes.push_back(std::move(node));
        graph.chain.push_back(id);
    }
    for (std::size_t start = 0; start < size; ++start) {
        for (std::size_t length = 3; start + length <= size; ++length) {
            graph.loops.push_back(
                Loop{std::span<const NodeId>(graph.chain).subspan(start, length)});
        }
    }
    return graph;
}

// Each node leads to the next `degree` nodes around the circle: long and short strokes alike.
NodeList makeCircularGraph(std::size_t size, std::size_t degree) {
    NodeList nodes;
    for (NodeId id = 0; id < size; ++id) {
        Node node{id, {}};
        for (std::size_t step = 1; step <= degree; ++step) {
            node.neighbors.push_back((id + step * (size / degree / 2 + 1)) % size);
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Each node leads to `degree` nodes drawn at random: chords across the whole circle, most of
// them hidden by the few thousand drawn over them.
NodeList makeRandomGraph(std::size_t size, std::size_t degree) {
    std::mt19937_64 random(12345);
    std::uniform_int_distribution<NodeId> any_id(0, size - 1);
    NodeList nodes;
    for (NodeId id = 0; id < size; ++id) {
        Node node{id, {}};
        for (std::size_t k = 0; k < degree; ++k) {
            node.neighbors.push_back(any_id(random));
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void drawGraph(benchmark::State& state, const NodeList& nodes, const LoopList& loops) {
    const FreeTypeLibrary library = openFreeTypeLibrary();
    std::optional<DrawingTools> tools = makeDrawingTools(library.get());
    const NodePlaces places = layOutNodes(nodes);
    CanvasBand band = makeCanvasBand(kPictureWidth, 0, kGraphAreaRows, kBackgroundColor);
    for (auto _ : state) {
        band = makeCanvasBand(kPictureWidth, 0, kGraphAreaRows, kBackgroundColor);
        if (drawGraphArea(*tools, band, nodes, places, loops)) {
            state.SkipWithError("drawing failed");
            break;
        }
        benchmark::DoNotOptimize(band.rgb.data());
    }
}

void BM_CompleteGraphWithAllLoops(benchmark::State& state) {
    const CompleteGraph graph = makeCompleteGraph(static_cast<std::size_t>(state.range(0)));
    state.counters["loops"] = static_cast<double>(graph.loops.size());
    drawGraph(state, graph.nodes, graph.loops);
}
BENCHMARK(BM_CompleteGraphWithAllLoops)->Arg(143)->Unit(benchmark::kMillisecond);

void BM_EdgesAndMarkers(benchmark::State& state) {
    const NodeList nodes = makeCircularGraph(static_cast<std::size_t>(state.range(0)), 10);
    state.counters["strokes"] = static_cast<double>(nodes.size() * 10);
    drawGraph(state, nodes, {});
}
BENCHMARK(BM_EdgesAndMarkers)->Arg(2000)->Unit(benchmark::kMillisecond);

// The graph area of the "graph 30,000" and "wide 1,000,000" workloads without their loops.
void BM_RandomGraph(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto degree = static_cast<std::size_t>(state.range(1));
    const NodeList nodes = makeRandomGraph(size, degree);
    state.counters["strokes"] = static_cast<double>(size * degree);
    drawGraph(state, nodes, {});
}
BENCHMARK(BM_RandomGraph)->Args({30000, 10})->Args({1000000, 8})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder
