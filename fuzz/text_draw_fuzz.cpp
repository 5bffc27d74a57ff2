// libFuzzer target for text drawing: any bytes as a line of text, at any anchor and either
// text size. Whatever the bytes, the drawing stays inside the band, paints only blends of the
// background and the ink, and a warm glyph cache paints exactly what a cold one does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "report/raster/canvas_band.h"
#include "report/raster/freetype_library.h"
#include "report/text/text_draw.h"
#include "support/text_painting.h"

namespace {

using loopfinder::CanvasBand;
using loopfinder::Color;

constexpr Color kInk{250, 249, 245};
constexpr Color kPaper{38, 38, 36};

bool between(std::uint8_t value, std::uint8_t a, std::uint8_t b) {
    return value >= std::min(a, b) && value <= std::max(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static const loopfinder::FreeTypeLibrary library = loopfinder::openFreeTypeLibrary();
    static loopfinder::TextRenderer warm = loopfinder::makeTextRenderer(library.get());
    const std::int64_t anchor_x = static_cast<std::int64_t>(data[0] | (data[1] << 8)) % 1000 - 100;
    const float text_size = (data[2] & 1) != 0 ? 40.0f : 30.0f;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    CanvasBand cold_band = loopfinder::makeCanvasBand(800, 20, 40, kPaper);
    CanvasBand warm_band = cold_band;
    loopfinder::TextRenderer cold = loopfinder::makeTextRenderer(library.get());
    const auto cold_failure =
        loopfinder::drawText(cold, cold_band, text, anchor_x, 30, text_size, kInk);
    const auto warm_failure =
        loopfinder::drawText(warm, warm_band, text, anchor_x, 30, text_size, kInk);
    if (cold_failure.has_value() != warm_failure.has_value() || cold_band.rgb != warm_band.rgb) {
        std::abort();
    }
    for (std::size_t i = 0; i < cold_band.rgb.size(); i += 3) {
        if (!between(cold_band.rgb[i], kPaper.red, kInk.red) ||
            !between(cold_band.rgb[i + 1], kPaper.green, kInk.green) ||
            !between(cold_band.rgb[i + 2], kPaper.blue, kInk.blue)) {
            std::abort();
        }
    }
    return 0;
}
