#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "report/png/isal_run_deflater.h"
#include "report/png/png_stream.h"
#include "report/raster/canvas_band.h"
#include "report/raster/color.h"
#include "support/band_pixels.h"
#include "support/zlib_run_deflater.h"

// The picture of a 10 000-loop report, encoded with each candidate compression: 800 × 400 940
// rows, 962 MB of raw RGB. Rows are synthesised to look like the real drawing to deflate: a graph
// of anti-aliased lines and discs on the background, then a line of anti-aliased text per 40-row
// band, glyphs repeating as a font's do.

namespace loopfinder {
namespace {

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kGraphRows = 800;
constexpr std::uint32_t kTopMargin = 20;
constexpr std::uint32_t kLineRows = 40;
constexpr std::uint32_t kReportLines = 10'001;  // the heading and 10 000 loops
constexpr std::uint32_t kBottomMargin = 80;
constexpr std::uint32_t kHeight =
    kGraphRows + kTopMargin + kLineRows * kReportLines + kBottomMargin;

constexpr int kGlyphWidth = 14;
constexpr int kGlyphHeight = 22;
constexpr int kGlyphCount = 20;
constexpr int kTextTop = 9;  // first glyph row within a line's band
constexpr std::size_t kDistinctLines = 64;

using Glyph = std::array<std::uint8_t, kGlyphWidth * kGlyphHeight>;

double distanceToSegment(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 == 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

// Opacity of a pixel centre at `distance` from the middle of a stroke `half_width` wide.
std::uint8_t coverageAt(double distance, double half_width) {
    return static_cast<std::uint8_t>(
        std::lround(std::clamp(half_width + 0.5 - distance, 0.0, 1.0) * 255));
}

void paintStroke(CanvasBand& band, double x0, double y0, double x1, double y1, double half_width,
                 Color color) {
    const auto left = static_cast<std::int64_t>(std::floor(std::min(x0, x1) - half_width - 1));
    const auto right = static_cast<std::int64_t>(std::ceil(std::max(x0, x1) + half_width + 1));
    const auto top = static_cast<std::int64_t>(std::floor(std::min(y0, y1) - half_width - 1));
    const auto bottom = static_cast<std::int64_t>(std::ceil(std::max(y0, y1) + half_width + 1));
    for (std::int64_t y = top; y <= bottom; ++y) {
        for (std::int64_t x = left; x <= right; ++x) {
            const double distance = distanceToSegment(static_cast<double>(x) + 0.5,
                                                      static_cast<double>(y) + 0.5, x0, y0, x1, y1);
            paintSpan(band, x, y, 1, color, coverageAt(distance, half_width));
        }
    }
}

// Nodes on a ring joined by edges, and a few highlighted loops across it.
CanvasBand drawGraph() {
    CanvasBand band = makeCanvasBand(kWidth, 0, kGraphRows, kBackgroundColor);
    std::mt19937 random(7);
    constexpr int kNodes = 40;
    std::vector<std::array<double, 2>> nodes;
    for (int k = 0; k < kNodes; ++k) {
        const double angle = 2 * 3.141592653589793 * k / kNodes;
        nodes.push_back({400 + 330 * std::cos(angle), 400 + 330 * std::sin(angle)});
    }
    std::uniform_int_distribution<int> node(0, kNodes - 1);
    for (int k = 0; k < kNodes; ++k) {
        const auto& a = nodes[static_cast<std::size_t>(k)];
        const auto& b = nodes[static_cast<std::size_t>((k + 1) % kNodes)];
        paintStroke(band, a[0], a[1], b[0], b[1], 1.0, kBaseColor);
    }
    const std::array<Color, 3> loop_colors = {Color{200, 80, 60}, Color{80, 160, 220},
                                              Color{120, 200, 90}};
    for (int k = 0; k < 30; ++k) {
        const auto& a = nodes[static_cast<std::size_t>(node(random))];
        const auto& b = nodes[static_cast<std::size_t>(node(random))];
        paintStroke(band, a[0], a[1], b[0], b[1], 1.5,
                    loop_colors[static_cast<std::size_t>(k % 3)]);
    }
    for (const auto& n : nodes) {
        paintStroke(band, n[0], n[1], n[0], n[1], 7.0, kBaseColor);
    }
    return band;
}

std::vector<Glyph> makeGlyphs() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> across(2.0, kGlyphWidth - 3.0);
    std::uniform_real_distribution<double> down(4.0, kGlyphHeight - 4.0);
    std::vector<Glyph> glyphs(kGlyphCount);
    for (Glyph& glyph : glyphs) {
        CanvasBand tile = makeCanvasBand(kGlyphWidth, 0, kGlyphHeight, Color{0, 0, 0});
        for (int stroke = 0; stroke < 3; ++stroke) {
            paintStroke(tile, across(random), down(random), across(random), down(random), 0.6,
                        Color{255, 255, 255});
        }
        for (std::size_t k = 0; k < glyph.size(); ++k) {
            glyph[k] = tile.rgb[k * 3];
        }
    }
    return glyphs;
}

// Bands of one line of text each, glyphs across the whole width with the odd space.
std::vector<CanvasBand> drawTextLines() {
    const std::vector<Glyph> glyphs = makeGlyphs();
    std::mt19937 random(13);
    std::uniform_int_distribution<int> choice(0, kGlyphCount + 2);  // three in 23 are spaces
    std::vector<CanvasBand> lines;
    for (std::size_t line = 0; line < kDistinctLines; ++line) {
        CanvasBand band = makeCanvasBand(kWidth, 0, kLineRows, kBackgroundColor);
        for (int left = 4; left + kGlyphWidth <= static_cast<int>(kWidth); left += kGlyphWidth) {
            const int pick = choice(random);
            if (pick >= kGlyphCount) {
                continue;
            }
            const Glyph& glyph = glyphs[static_cast<std::size_t>(pick)];
            for (int y = 0; y < kGlyphHeight; ++y) {
                for (int x = 0; x < kGlyphWidth; ++x) {
                    paintSpan(band, left + x, kTextTop + y, 1, kTextColor,
                              glyph[static_cast<std::size_t>(y * kGlyphWidth + x)]);
                }
            }
        }
        lines.push_back(std::move(band));
    }
    return lines;
}

struct ReportPicture {
    CanvasBand graph = drawGraph();
    std::vector<CanvasBand> lines = drawTextLines();
    CanvasBand blank = makeCanvasBand(kWidth, 0, kBottomMargin, kBackgroundColor);
};

const ReportPicture& reportPicture() {
    static const ReportPicture picture;
    return picture;
}

// `repeat` consecutive report lines look alike, as lines longer than the picture is wide do
// when they differ only past its right edge.
bool encodeReportPicture(const std::string& path, const PngCompression& compression,
                         std::uint32_t repeat = 1) {
    const ReportPicture& picture = reportPicture();
    std::string error;
    PngStreamPtr stream = openPngStream(path, kWidth, kHeight, error, compression);
    if (stream == nullptr) {
        return false;
    }
    writePngRows(*stream, picture.graph.rgb.data(), kGraphRows);
    writePngRows(*stream, picture.blank.rgb.data(), kTopMargin);
    for (std::uint32_t line = 0; line < kReportLines; ++line) {
        writePngRows(*stream, picture.lines[line / repeat % kDistinctLines].rgb.data(), kLineRows);
    }
    writePngRows(*stream, picture.blank.rgb.data(), kBottomMargin);
    return finishPngStream(*stream);
}

void BM_EncodeReportPicture(benchmark::State& state, PngCompression compression, bool to_file) {
    const std::string path = to_file ? "/tmp/png_stream_benchmark.png" : "/dev/null";
    reportPicture();  // drawn before the clock starts
    for (auto _ : state) {
        if (!encodeReportPicture(path, compression)) {
            state.SkipWithError("encoding failed");
            return;
        }
    }
    const double raw_bytes = double{kWidth} * 3 * kHeight;
    state.SetBytesProcessed(static_cast<std::int64_t>(raw_bytes) * state.iterations());
    state.counters["raw_MB_per_s"] = benchmark::Counter(
        raw_bytes / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (to_file) {
        state.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        std::filesystem::remove(path);
    }
}

#define ENCODE_CANDIDATE(name, level, strategy, mem_level)                                     \
    BENCHMARK_CAPTURE(BM_EncodeReportPicture, name##_file,                                     \
                      PngCompression{level, strategy, mem_level, startZlibRunDeflater}, true)  \
        ->Unit(benchmark::kMillisecond)                                                        \
        ->UseRealTime();                                                                       \
    BENCHMARK_CAPTURE(BM_EncodeReportPicture, name##_null,                                     \
                      PngCompression{level, strategy, mem_level, startZlibRunDeflater}, false) \
        ->Unit(benchmark::kMillisecond)                                                        \
        ->UseRealTime()

// zlib, the tests' reference: its default level, then its fastest with the default hash table
// (memLevel 8), one half or one quarter its size, fixed Huffman codes and runs only. Every line
// differs from the one above it: nothing is written again.
ENCODE_CANDIDATE(level6, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY, 8);
ENCODE_CANDIDATE(level1, 1, Z_DEFAULT_STRATEGY, 8);
ENCODE_CANDIDATE(level1_mem6, 1, Z_DEFAULT_STRATEGY, 6);
ENCODE_CANDIDATE(level1_mem7, 1, Z_DEFAULT_STRATEGY, 7);
ENCODE_CANDIDATE(level1_fixed, 1, Z_FIXED, 7);
ENCODE_CANDIDATE(rle, 1, Z_RLE, 8);

#define ENCODE_ISAL_CANDIDATE(name, level)                                      \
    BENCHMARK_CAPTURE(BM_EncodeReportPicture, name##_file,                      \
                      PngCompression{level, 0, 0, startIsalRunDeflater}, true)  \
        ->Unit(benchmark::kMillisecond)                                         \
        ->UseRealTime();                                                        \
    BENCHMARK_CAPTURE(BM_EncodeReportPicture, name##_null,                      \
                      PngCompression{level, 0, 0, startIsalRunDeflater}, false) \
        ->Unit(benchmark::kMillisecond)                                         \
        ->UseRealTime()

// ISA-L, which writes graph.png (graphPngCompression).
ENCODE_ISAL_CANDIDATE(isal_level1, 1);
ENCODE_ISAL_CANDIDATE(isal_level2, 2);

// Only the background: the least any picture of this height can cost.
void BM_EncodeBlankPicture(benchmark::State& state) {
    const CanvasBand& blank = reportPicture().blank;
    for (auto _ : state) {
        std::string error;
        PngStreamPtr stream = openPngStream("/dev/null", kWidth, kHeight, error);
        for (std::uint32_t row = 0; row < kHeight && stream != nullptr; row += kBottomMargin) {
            writePngRows(*stream, blank.rgb.data(), std::min(kBottomMargin, kHeight - row));
        }
        if (stream == nullptr || !finishPngStream(*stream)) {
            state.SkipWithError("encoding failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(double{kWidth} * 3 * kHeight) *
                            state.iterations());
}
BENCHMARK(BM_EncodeBlankPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whatever openPngStream uses unless told otherwise, into a file; with 1, every line differs
// from the one above it, with 6, five lines in six repeat the one above.
void BM_EncodeWithGraphSettings(benchmark::State& state) {
    const auto repeat = static_cast<std::uint32_t>(state.range(0));
    reportPicture();  // drawn before the clock starts
    for (auto _ : state) {
        if (!encodeReportPicture("/tmp/png_stream_benchmark.png", graphPngCompression(), repeat)) {
            state.SkipWithError("encoding failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(double{kWidth} * 3 * kHeight) *
                            state.iterations());
    std::filesystem::remove("/tmp/png_stream_benchmark.png");
}
BENCHMARK(BM_EncodeWithGraphSettings)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace loopfinder
