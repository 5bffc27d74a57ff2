// The format readers' own speed, in bytes of input a second. A gigabyte of CSV should read and
// intern in about ten seconds; the interning is the named graph's part, so the CSV reader is
// timed both without it (each edge handed to a function that keeps nothing) and with it.
// DOT and GraphML go at their parsers' speed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common/decimal_text.h"
#include "names/csv_graph.h"
#include "names/dot_graph.h"
#include "names/graphml_graph.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

constexpr std::uint64_t kRows = 2'000'000;
constexpr std::uint64_t kNames = 500'000;

// Pseudo-random rows shaped like a package graph export: "pkg-N","lib N" (quoted, with a blank)
// and a weight, about 30 bytes a row, 60 MB in all.
std::string makeCsvText() {
    std::string text = "source,target,weight\r\n";
    text.reserve(kRows * 34);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::uint64_t row = 0; row < kRows; ++row) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        text += "pkg-";
        appendDecimal(text, (state >> 33) % kNames);
        text += ",\"lib ";
        state = state * 6364136223846793005u + 1442695040888963407u;
        appendDecimal(text, (state >> 33) % kNames);
        text += "\",0.";
        appendDecimal(text, row % 1000);
        text += "\r\n";
    }
    return text;
}

const std::string& csvText() {
    static const std::string text = makeCsvText();
    return text;
}

void BM_CsvReaderAlone(benchmark::State& state) {
    const std::string& text = csvText();
    CsvOptions options;
    std::uint64_t edges = 0;
    for (auto _ : state) {
        const std::vector<SourceError> errors = forEachCsvEdge(
            text, options, [&edges](std::string_view, std::string_view, std::size_t) { ++edges; });
        benchmark::DoNotOptimize(errors.data());
    }
    benchmark::DoNotOptimize(edges);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CsvReaderAlone)->Unit(benchmark::kMillisecond);

void BM_CsvIntoNamedGraph(benchmark::State& state) {
    const std::string& text = csvText();
    CsvOptions options;
    for (auto _ : state) {
        NamedGraph graph;
        const std::vector<SourceError> errors = readCsvGraph(text, options, graph);
        benchmark::DoNotOptimize(errors.data());
        benchmark::DoNotOptimize(nodeCount(graph));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CsvIntoNamedGraph)->Unit(benchmark::kMillisecond);

// The same edges as DOT, as apt-cache dotty writes them: quoted names, an attribute list.
const std::string& dotText() {
    static const std::string text = [] {
        std::string dot = "digraph packages {\nconcentrate=true;\n";
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        for (std::uint64_t row = 0; row < kRows / 10; ++row) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            dot += "\"pkg-";
            appendDecimal(dot, (state >> 33) % (kNames / 10));
            dot += "\" -> \"lib ";
            state = state * 6364136223846793005u + 1442695040888963407u;
            appendDecimal(dot, (state >> 33) % (kNames / 10));
            dot += "\"[color=springgreen];\n";
        }
        return dot + "}\n";
    }();
    return text;
}

void BM_DotIntoNamedGraph(benchmark::State& state) {
    const std::string& text = dotText();
    for (auto _ : state) {
        NamedGraph graph;
        const std::vector<SourceError> errors = readDotGraph(text, DotOptions{}, graph);
        benchmark::DoNotOptimize(errors.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DotIntoNamedGraph)->Unit(benchmark::kMillisecond);

const std::string& graphmlText() {
    static const std::string text = [] {
        std::string xml =
            "<?xml version='1.0' encoding='utf-8'?>\n"
            "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
            "  <graph edgedefault=\"directed\">\n";
        for (std::uint64_t node = 0; node < kNames / 10; ++node) {
            xml += "    <node id=\"pkg-";
            appendDecimal(xml, node);
            xml += "\" />\n";
        }
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        for (std::uint64_t row = 0; row < kRows / 10; ++row) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            xml += "    <edge source=\"pkg-";
            appendDecimal(xml, (state >> 33) % (kNames / 10));
            xml += "\" target=\"pkg-";
            state = state * 6364136223846793005u + 1442695040888963407u;
            appendDecimal(xml, (state >> 33) % (kNames / 10));
            xml += "\" />\n";
        }
        return xml + "  </graph>\n</graphml>\n";
    }();
    return text;
}

void BM_GraphmlIntoNamedGraph(benchmark::State& state) {
    const std::string& text = graphmlText();
    for (auto _ : state) {
        NamedGraph graph;
        const std::vector<SourceError> errors = readGraphmlGraph(text, GraphmlOptions{}, graph);
        benchmark::DoNotOptimize(errors.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GraphmlIntoNamedGraph)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder::names
