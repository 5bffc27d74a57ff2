#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common/loop_line_words.h"
#include "report/raster/canvas_band.h"
#include "report/raster/color.h"
#include "report/raster/freetype_library.h"
#include "report/text/text_draw.h"
#include "support/text_painting.h"

namespace loopfinder {
namespace {

// Draws `text` over and over into one picture-wide band, after a first draw that fills the
// glyph cache: the cost of each later text is that of painting cached glyphs.
void drawRepeatedly(benchmark::State& state, const std::string& text, float size) {
    const FreeTypeLibrary library = openFreeTypeLibrary();
    TextRenderer renderer = makeTextRenderer(library.get());
    CanvasBand band = makeCanvasBand(800, 0, 40, kBackgroundColor);
    if (const auto error = drawText(renderer, band, text, 10, 7, size, kTextColor)) {
        state.SkipWithError(error->diagnostic.c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawText(renderer, band, text, 10, 7, size, kTextColor));
        benchmark::ClobberMemory();
    }
    state.counters["bytes_of_text"] = static_cast<double>(text.size());
}

// The longest kind of report line: a loop of 48 ids, running far past the picture's edge.
void BM_ReportLine(benchmark::State& state) {
    std::string line(kLoopLineLead);
    for (int id = 1; id <= 48; ++id) {
        line += std::to_string(id);
        line += kLoopIdSeparator;
    }
    line += "1";
    line += kCycleEnd;
    drawRepeatedly(state, line, 30.0f);
}
BENCHMARK(BM_ReportLine)->Unit(benchmark::kMicrosecond);

void BM_Caption(benchmark::State& state) {
    drawRepeatedly(state, "143", 40.0f);
}
BENCHMARK(BM_Caption)->Unit(benchmark::kMicrosecond);

// The one-off cost a run pays at its first caption: the Fontconfig lookup, opening the face and
// rendering the caption's glyphs.
void BM_FirstCaption(benchmark::State& state) {
    const FreeTypeLibrary library = openFreeTypeLibrary();
    CanvasBand band = makeCanvasBand(800, 0, 40, kBackgroundColor);
    for (auto _ : state) {
        TextRenderer renderer = makeTextRenderer(library.get());
        if (const auto error = drawText(renderer, band, "143", 10, 7, 40.0f, kTextColor)) {
            state.SkipWithError(error->diagnostic.c_str());
            return;
        }
    }
}
BENCHMARK(BM_FirstCaption)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace loopfinder
