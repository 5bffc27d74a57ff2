#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/decimal_text.h"
#include "graph_input/data_file.h"
#include "graph_input/utf8_check.h"
#include "support/whole_file_read.h"

namespace loopfinder {
namespace {

constexpr std::uint64_t kNodes = 1'000'000;
constexpr std::uint64_t kNeighbours = 8;
// Ten-digit ids bring a line to about 100 bytes, so the file is about 100 MB.
constexpr std::uint64_t kFirstId = 1'000'000'000;

// Node lines with pseudo-random neighbours, then one chain line over the first thousand ids.
std::string makeDataText(std::uint64_t first_id) {
    std::string text = "Generated graph\n";
    text.reserve(kNodes * (kNeighbours + 1) * 11 + 64 * 1024);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::uint64_t node = 0; node < kNodes; ++node) {
        appendDecimal(text, first_id + node);
        text += ':';
        for (std::uint64_t k = 0; k < kNeighbours; ++k) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            if (k != 0) {
                text += ',';
            }
            appendDecimal(text, first_id + (state >> 33) % kNodes);
        }
        text += '\n';
    }
    for (std::uint64_t node = 0; node < 1000; ++node) {
        if (node != 0) {
            text += ',';
        }
        appendDecimal(text, first_id + node);
    }
    text += '\n';
    return text;
}

const std::string& dataText() {
    static const std::string text = makeDataText(kFirstId);
    return text;
}

// Ids from 0, of up to six digits, as in the graphs of bench/make_random_graph.sh: a line is
// about 60 bytes.
const std::string& shortIdText() {
    static const std::string text = makeDataText(0);
    return text;
}

// The generated text written once to a temporary file, removed when the program ends.
class DataFile {
  public:
    DataFile() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/big_graph_XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd >= 0) {
            ::close(fd);
        }
        std::ofstream(path_, std::ios::binary) << dataText();
    }
    ~DataFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& dataFilePath() {
    static const DataFile file;
    return file.path();
}

void BM_ExtractListData(benchmark::State& state) {
    const std::string& path = dataFilePath();
    for (auto _ : state) {
        auto lists = extractListData(path);
        if (lists.first.size() != kNodes) {
            state.SkipWithError("the file did not parse to every node");
            break;
        }
        benchmark::DoNotOptimize(lists);
        // The run keeps the lists to its end; releasing them is not the reader's cost.
        state.PauseTiming();
        lists = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dataText().size()));
}
BENCHMARK(BM_ExtractListData)->Unit(benchmark::kMillisecond);

// From text already in memory: the generated file's long ids, or the short ids of the
// generated random graphs.
void BM_ExtractListDataFromText(benchmark::State& state, const std::string& (*make_text)()) {
    const std::string& text = make_text();
    for (auto _ : state) {
        auto lists = extractListDataFromText(text);
        benchmark::DoNotOptimize(lists);
        state.PauseTiming();
        lists = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ExtractListDataFromText, long_ids, dataText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtractListDataFromText, short_ids, shortIdText)
    ->Unit(benchmark::kMillisecond);

void BM_ReadFileString(benchmark::State& state) {
    const std::string& path = dataFilePath();
    for (auto _ : state) {
        std::string text = readFileString(path);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dataText().size()));
}
BENCHMARK(BM_ReadFileString)->Unit(benchmark::kMillisecond);

void BM_Utf8Check(benchmark::State& state) {
    const std::string& text = dataText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(isValidUtf8(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8Check)->Unit(benchmark::kMillisecond);

// Text with a two-byte character every eight bytes: the path away from the ASCII blocks.
void BM_Utf8CheckMixed(benchmark::State& state) {
    std::string text;
    while (text.size() < (64u << 20)) {
        text += "1:2,3 \xc2\xb5";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(isValidUtf8(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8CheckMixed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder
