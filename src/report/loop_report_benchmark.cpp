#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "report/loop_report.h"

namespace loopfinder {
namespace {

// A result of the size the report has to cope with: 100 000 loops of 50 ids each, viewing
// one chain of ids from a few thousand nodes.
void BM_FullReport(benchmark::State& state) {
    constexpr std::size_t kLoops = 100'000;
    constexpr std::size_t kStretch = 49;
    std::mt19937_64 random(1);
    std::uniform_int_distribution<NodeId> node(0, 9'999);
    Chain chain(kLoops + kStretch);
    for (NodeId& id : chain) {
        id = node(random);
    }
    LoopList loops;
    loops.reserve(kLoops);
    for (std::size_t first = 0; first < kLoops; ++first) {
        loops.push_back(Loop{std::span<const NodeId>(chain).subspan(first, kStretch)});
    }

    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string report = generate_full_list_to_output(loops);
        bytes = report.size();
        benchmark::DoNotOptimize(report.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["report_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder
