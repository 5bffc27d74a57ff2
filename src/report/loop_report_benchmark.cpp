#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "common/console_output.h"
#include "report/loop_report.h"

namespace loopfinder {
namespace {

// A result of the size the report has to cope with: 100 000 loops of 50 ids each, viewing
// one chain of ids from a few thousand nodes.
struct LoopsOfAChain {
    Chain chain;
    LoopList loops;
};

LoopsOfAChain makeLoops() {
    constexpr std::size_t kLoops = 100'000;
    constexpr std::size_t kStretch = 49;
    std::mt19937_64 random(1);
    std::uniform_int_distribution<NodeId> node(0, 9'999);
    LoopsOfAChain made;
    made.chain.resize(kLoops + kStretch);
    for (NodeId& id : made.chain) {
        id = node(random);
    }
    made.loops.reserve(kLoops);
    for (std::size_t first = 0; first < kLoops; ++first) {
        made.loops.push_back(Loop{std::span<const NodeId>(made.chain).subspan(first, kStretch)});
    }
    return made;
}

void BM_FullReport(benchmark::State& state) {
    const LoopsOfAChain made = makeLoops();
    const LoopList& loops = made.loops;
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

// The same report printed a line at a time from the loop views, standard output sent to
// /dev/null for the benchmark's lifetime.
void BM_PrintLoopReport(benchmark::State& state) {
    const LoopsOfAChain made = makeLoops();
    const std::size_t bytes = generate_full_list_to_output(made.loops).size();
    flushStdout();
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    for (auto _ : state) {
        printLoopReport(made.loops, made.chain);
        flushStdout();
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(null);
    ::close(saved);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PrintLoopReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder
