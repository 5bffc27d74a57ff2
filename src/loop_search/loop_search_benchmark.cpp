#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/console_output.h"
#include "loop_search/loop_search.h"
#include "support/literal_search.h"

namespace loopfinder {
namespace {

// Node i leads to i + 1 and the last back to the first; the chain walks them all, so every
// candidate is tested up to its closing step and only the whole chain is a loop.
void makeRing(std::size_t size, NodeList& nodes, Chain& chain) {
    nodes = {};
    chain.clear();
    for (NodeId id = 1; id <= size; ++id) {
        nodes.push_back({id, {id % size + 1}});
        chain.push_back(id);
    }
}

// Sends standard output to a scratch file for the benchmark's lifetime, emptied before each
// run so that the page cache stays the same size.
struct ScratchStdout {
    int saved = ::dup(STDOUT_FILENO);
    char path[32] = "/tmp/loop_search_benchXXXXXX";
    int fd = ::mkstemp(path);

    ScratchStdout() { ::dup2(fd, STDOUT_FILENO); }
    void reset() const {
        // A failed truncation only lets the scratch file grow.
        [[maybe_unused]] const int truncated = ::ftruncate(STDOUT_FILENO, 0);
        ::lseek(STDOUT_FILENO, 0, SEEK_SET);
    }
    ~ScratchStdout() {
        ::dup2(saved, STDOUT_FILENO);
        ::close(fd);
        ::unlink(path);
    }
};

// Runs `search` over a ring of state.range(0) nodes once per iteration, its trace in a file.
template <typename Search>
void searchRing(benchmark::State& state, Search&& search) {
    NodeList nodes;
    Chain chain;
    makeRing(static_cast<std::size_t>(state.range(0)), nodes, chain);
    ScratchStdout scratch;
    for (auto _ : state) {
        scratch.reset();
        benchmark::DoNotOptimize(search(nodes, chain));
    }
    state.SetBytesProcessed(state.iterations() * ::lseek(STDOUT_FILENO, 0, SEEK_END));
}

void BM_SearchRing(benchmark::State& state) {
    searchRing(state, [](const NodeList& nodes, const Chain& chain) {
        LoopList loops = getAllValidLoops(nodes, chain);
        flushStdout();
        return loops;
    });
}
BENCHMARK(BM_SearchRing)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The plain way: fresh copies, linear scans, one write per line.
void BM_LiteralSearchRing(benchmark::State& state) {
    searchRing(state, [](const NodeList& nodes, const Chain& chain) {
        return literalSearch(nodes, chain, [](std::string_view piece) {
            for (std::size_t from = 0; from < piece.size();) {
                const std::size_t to = piece.find('\n', from) + 1;
                if (::write(STDOUT_FILENO, piece.data() + from, to - from) < 0) {
                    std::abort();
                }
                from = to;
            }
        });
    });
}
BENCHMARK(BM_LiteralSearchRing)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder
