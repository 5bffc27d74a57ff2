/*
 * Checks the blend's rounding, the clipping of spans at the edges of a band, and that a reset band
 * matches a freshly made one.
 */
#include "report/raster/canvas_band.h"

#include <gtest/gtest.h>

#include "support/band_pixels.h"

namespace loopfinder {
namespace {

constexpr Color kInk{250, 249, 245};

TEST(CanvasBand, BlendRoundsToNearest) {
    EXPECT_EQ(blendChannel(38, 250, 0), 38);
    EXPECT_EQ(blendChannel(38, 250, 255), 250);
    EXPECT_EQ(blendChannel(0, 255, 128), 128);  // 128.0 exactly
    EXPECT_EQ(blendChannel(0, 255, 1), 1);
    EXPECT_EQ(blendChannel(255, 0, 1), 254);
    // The sum is 2677, or 2805 with the 128 added; adding 2805 >> 8 = 10 gives 2815, one short of
    // 11 * 256, so the result stays 10. The next case starts one higher, reaches 2816 and gives
    // 11.
    EXPECT_EQ(blendChannel(10, 11, 127), 10);  // 10.498
    EXPECT_EQ(blendChannel(10, 11, 128), 11);  // 10.502
    // Colours are sampled, but each coverage level is tried. The tolerance is half a step, as
    // rounding to nearest allows, plus a little for the error of the double division.
    for (unsigned under = 0; under < 256; under += 5) {
        for (unsigned over = 0; over < 256; over += 7) {
            for (unsigned coverage = 0; coverage < 256; ++coverage) {
                const double exact = (under * (255.0 - coverage) + over * coverage) / 255.0;
                ASSERT_NEAR(
                    blendChannel(static_cast<std::uint8_t>(under), static_cast<std::uint8_t>(over),
                                 static_cast<std::uint8_t>(coverage)),
                    exact, 0.5 + 1e-9)
                    << under << " " << over << " " << coverage;
            }
        }
    }
}

TEST(CanvasBand, PaintsInPictureCoordinatesAndDropsWhatFallsOutside) {
    CanvasBand band = makeCanvasBand(10, 100, 3, kBackgroundColor);
    // Columns -5 to 2 are asked for, so three pixels remain visible.
    paintSpan(band, -5, 101, 8, kInk, 255);  // cut at the left edge
    paintSpan(band, 8, 102, 50, kInk, 255);  // cut at the right edge
    paintSpan(band, 0, 99, 10, kInk, 255);   // above the band
    paintSpan(band, 0, 103, 10, kInk, 255);  // below it
    for (std::int64_t y = 100; y < 103; ++y) {
        for (std::int64_t x = 0; x < 10; ++x) {
            const bool inked = (y == 101 && x < 3) || (y == 102 && x >= 8);
            EXPECT_EQ(pixelAt(band, x, y), inked ? kInk : kBackgroundColor) << x << ", " << y;
        }
    }
    paintSpans(band, {{0, 0, 2, 128}}, 4, 100, kInk);
    EXPECT_EQ(pixelAt(band, 4, 100), (Color{144, 144, 141}));
    // The span is two pixels long and starts at column 4, so column 6 is the first one past its
    // end.
    EXPECT_EQ(pixelAt(band, 6, 100), kBackgroundColor);
}

TEST(CanvasBand, ResetRepaintsWhateverWasPainted) {
    CanvasBand band = makeCanvasBand(20, 0, 40, kBackgroundColor);
    // Copied before any painting, to compare every byte with after the reset.
    const CanvasBand clean = band;
    paintSpan(band, 3, 5, 4, kInk, 255);
    // The painted rows lie far apart, one solid and one blended, so a reset that restored only the
    // latest of them would fail.
    paintSpan(band, 0, 31, 20, kInk, 90);
    resetCanvasBand(band, 40);
    EXPECT_EQ(band.first_row, 40);
    EXPECT_EQ(band.rgb, clean.rgb);
}

}  // namespace
}  // namespace loopfinder
