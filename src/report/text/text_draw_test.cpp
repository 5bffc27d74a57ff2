#include "report/text/text_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "report/raster/freetype_library.h"
#include "support/band_pixels.h"
#include "support/digit_layout.h"
#include "support/text_painting.h"

// These tests expect Fontconfig to answer "sans-serif" with DejaVu Sans (fonts-dejavu-core).

namespace loopfinder {
namespace {

constexpr Color kInk = kTextColor;
constexpr Color kPaper = kBackgroundColor;

struct Square {
    std::int64_t left;
    std::int64_t top;
    std::int64_t size;

    bool holds(std::int64_t x, std::int64_t y) const {
        return x >= left && x < left + size && y >= top && y < top + size;
    }
};

bool isInked(Color pixel) {
    return !(pixel == kPaper);
}

// Between the background and the text colour in every channel, as a blend of the two is.
bool isTextBlend(Color pixel) {
    const auto between = [](std::uint8_t value, std::uint8_t low, std::uint8_t high) {
        return value >= low && value <= high;
    };
    return between(pixel.red, kPaper.red, kInk.red) &&
           between(pixel.green, kPaper.green, kInk.green) &&
           between(pixel.blue, kPaper.blue, kInk.blue);
}

class TextDrawTest : public testing::Test {
  protected:
    // The band starts at picture row 0 unless told otherwise.
    CanvasBand draw(TextRenderer& with, std::string_view text, std::int64_t x, std::int64_t y,
                    float size, std::uint32_t width = 120, std::uint32_t rows = 80) {
        CanvasBand band = makeCanvasBand(width, 0, rows, kPaper);
        const auto error = drawText(with, band, text, x, y, size, kInk);
        EXPECT_FALSE(error.has_value()) << error->diagnostic;
        return band;
    }
    CanvasBand draw(std::string_view text, std::int64_t x, std::int64_t y, float size,
                    std::uint32_t width = 120, std::uint32_t rows = 80) {
        return draw(renderer, text, x, y, size, width, rows);
    }

    FreeTypeLibrary library = openFreeTypeLibrary();
    TextRenderer renderer = makeTextRenderer(library.get());
};

TEST_F(TextDrawTest, CaptionSitsOnItsBaselineInsideItsSquare) {
    // Size 40: em 32.258 px, square 40 px from 7 px above the anchor, baseline at row
    // 13 + 32.258. DejaVu Sans's "1" spans x 225..1114 and y 0..1493 of 2048 units, so its
    // ink covers columns 30+3.54 .. 30+17.55 and rows 45.26-23.52 .. 45.26.
    const CanvasBand band = draw("1", 30, 20, 40.0f);
    const Square square{30, 13, 40};
    std::int64_t ink_left = 1000;
    std::int64_t ink_right = -1;
    std::int64_t ink_top = 1000;
    std::int64_t ink_bottom = -1;
    bool full = false;
    for (std::int64_t y = 0; y < band.rows; ++y) {
        for (std::int64_t x = 0; x < band.width; ++x) {
            const Color pixel = pixelAt(band, x, y);
            if (!isInked(pixel)) {
                continue;
            }
            EXPECT_TRUE(square.holds(x, y)) << x << "," << y;
            EXPECT_TRUE(isTextBlend(pixel)) << x << "," << y;
            full = full || pixel == kInk;
            ink_left = std::min(ink_left, x);
            ink_right = std::max(ink_right, x);
            ink_top = std::min(ink_top, y);
            ink_bottom = std::max(ink_bottom, y);
        }
    }
    EXPECT_TRUE(full);
    EXPECT_EQ(ink_left, 33);
    EXPECT_EQ(ink_right, 47);
    EXPECT_EQ(ink_top, 21);
    EXPECT_EQ(ink_bottom, 45);
}

enum class Side { kLeft, kRight, kTop, kBottom };

struct ClipCase {
    const char* text;
    Side reaching_out;
};

// Names the cases in test listings by the bytes of their texts.
void printBytes(std::ostream& out, std::string_view text) {
    out << std::hex << std::uppercase;
    const char* separator = "";
    for (const char byte : text) {
        out << separator << static_cast<unsigned>(static_cast<unsigned char>(byte));
        separator = " ";
    }
    out << std::dec;
}

void PrintTo(const ClipCase& clip, std::ostream* out) {
    constexpr const char* kSides[] = {"left", "right", "top", "bottom"};
    printBytes(*out, clip.text);
    *out << " past the " << kSides[static_cast<int>(clip.reaching_out)];
}

class GlyphClipTest : public TextDrawTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(GlyphClipTest, InkIsCutAtTheSquaresEdge) {
    const ClipCase& clip = GetParam();
    const CanvasBand band = draw(clip.text, 30, 20, 40.0f);
    const Square square{30, 13, 40};
    bool edge_inked = false;
    for (std::int64_t y = 0; y < band.rows; ++y) {
        for (std::int64_t x = 0; x < band.width; ++x) {
            const bool inked = isInked(pixelAt(band, x, y));
            EXPECT_FALSE(inked && !square.holds(x, y)) << x << "," << y;
            const bool on_edge = (clip.reaching_out == Side::kLeft && x == square.left) ||
                                 (clip.reaching_out == Side::kRight && x == square.left + 39) ||
                                 (clip.reaching_out == Side::kTop && y == square.top) ||
                                 (clip.reaching_out == Side::kBottom && y == square.top + 39);
            edge_inked = edge_inked || (inked && on_edge);
        }
    }
    // The glyph's ink runs on past this edge; had it stopped short, nothing would be cut.
    EXPECT_TRUE(edge_inked);
}

INSTANTIATE_TEST_SUITE_P(
    DejaVuSans, GlyphClipTest,
    testing::Values(ClipCase{"j", Side::kLeft},             // hook 0.02 em left of the pen
                    ClipCase{"\xC7\x84", Side::kRight},     // U+01C4, 1.35 em wide
                    ClipCase{"\xC7\x97", Side::kTop},       // U+01D7, 1.04 em tall
                    ClipCase{"\xDA\xB8", Side::kBottom}));  // U+06B8, 0.39 em descent

TEST_F(TextDrawTest, PictureEdgeCutsTextWithoutWrapping) {
    // A narrow band so that "143" runs over its right edge, and a band row below the text so
    // that wrapped ink would land in it.
    for (const std::int64_t x : {-25, 20, 45, 60, 1'000'000}) {
        const CanvasBand band = draw("143", x, 10, 40.0f, 50, 60);
        for (std::int64_t y = 0; y < band.rows; ++y) {
            for (std::int64_t column = 0; column < band.width; ++column) {
                if (isInked(pixelAt(band, column, y))) {
                    EXPECT_TRUE(column >= x && y >= 3 && y < 43)
                        << "anchor " << x << ": " << column << "," << y;
                }
            }
        }
    }
}

// `text` draws as `replacements` U+FFFD glyphs followed by `rest`.
struct ReplacementCase {
    const char* text;
    int replacements;
    const char* rest = "";
};

void PrintTo(const ReplacementCase& replacement, std::ostream* out) {
    printBytes(*out, replacement.text);
}

class ReplacementTest : public TextDrawTest, public testing::WithParamInterface<ReplacementCase> {};

TEST_P(ReplacementTest, DrawsAsTheReplacementGlyph) {
    std::string drawn_as;
    for (int k = 0; k < GetParam().replacements; ++k) {
        drawn_as += "\xEF\xBF\xBD";
    }
    drawn_as += GetParam().rest;
    const CanvasBand expected = draw(drawn_as, 5, 10, 30.0f);
    ASSERT_NE(expected.rgb, makeCanvasBand(120, 0, 80, kPaper).rgb);
    EXPECT_EQ(draw(GetParam().text, 5, 10, 30.0f).rgb, expected.rgb);
}

// A character the face lacks (U+4E00), bytes never in UTF-8, a continuation without a lead,
// overlong forms of "/", a surrogate, a code beyond U+10FFFF, and a sequence cut short.
INSTANTIATE_TEST_SUITE_P(
    MissingAndMalformed, ReplacementTest,
    testing::Values(ReplacementCase{"\xE4\xB8\x80", 1}, ReplacementCase{"\xFF", 1},
                    ReplacementCase{"\x80", 1}, ReplacementCase{"\xC0\xAF", 2},
                    ReplacementCase{"\xE0\x80\xAF", 3}, ReplacementCase{"\xED\xA0\x80", 3},
                    ReplacementCase{"\xF4\x90\x80\x80", 4}, ReplacementCase{"\xE2\x80!", 2, "!"}));

struct PairCase {
    const char* pair;
    float size;
    bool kerned;
};

void PrintTo(const PairCase& pair, std::ostream* out) {
    *out << pair.pair << " at " << pair.size;
}

class GlyphPairTest : public TextDrawTest, public testing::WithParamInterface<PairCase> {};

TEST_P(GlyphPairTest, SecondGlyphStartsAtTheTruncatedPen) {
    const PairCase& pair = GetParam();
    const auto font = findSansSerifFont();
    ASSERT_TRUE(std::holds_alternative<FontFile>(font));
    auto loaded = loadFontFace(library.get(), std::get<FontFile>(font));
    ASSERT_TRUE(std::holds_alternative<FreeTypeFace>(loaded));
    FT_Face face = std::get<FreeTypeFace>(loaded).get();
    const FT_UInt first = FT_Get_Char_Index(face, static_cast<FT_ULong>(pair.pair[0]));
    const FT_UInt second = FT_Get_Char_Index(face, static_cast<FT_ULong>(pair.pair[1]));
    ASSERT_EQ(FT_Load_Glyph(face, first, FT_LOAD_NO_SCALE), 0);
    const FT_Pos advance = face->glyph->advance.x;
    FT_Vector kerning{};
    ASSERT_EQ(FT_Get_Kerning(face, first, second, FT_KERNING_UNSCALED, &kerning), 0);
    EXPECT_EQ(kerning.x != 0, pair.kerned);

    const float em = pair.size / 1.24f;
    const float upem = static_cast<float>(face->units_per_EM);
    float pen = 30.0f;
    pen += static_cast<float>(advance) * em / upem;
    pen += static_cast<float>(kerning.x) * em / upem;
    const auto second_left = static_cast<std::int64_t>(std::trunc(pen));

    CanvasBand expected = draw(std::string_view(pair.pair, 1), 30, 20, pair.size);
    ASSERT_FALSE(drawText(renderer, expected, std::string_view(pair.pair + 1, 1), second_left, 20,
                          pair.size, kInk));
    EXPECT_EQ(draw(pair.pair, 30, 20, pair.size).rgb, expected.rgb) << "second at " << pen;
}

// Pens chosen so that rounding instead of truncating, or dropping the kerning, moves the second
// glyph: after "1" at size 40 the pen is at 50.52, "AV" brings it from 52.07 to 50.00, "Ty"
// from 49.70 to 44.68.
INSTANTIATE_TEST_SUITE_P(DejaVuSans, GlyphPairTest,
                         testing::Values(PairCase{"11", 40.0f, false}, PairCase{"AV", 40.0f, true},
                                         PairCase{"Ty", 40.0f, true}, PairCase{"Ty", 30.0f, true}));

TEST_F(TextDrawTest, CachedGlyphsDrawLikeFreshOnes) {
    // The warm renderer has "1" cached at another size and drawn after another glyph, at
    // another pen fraction.
    draw("1", 3, 10, 40.0f);
    draw("x1", 3, 10, 30.0f);
    TextRenderer fresh = makeTextRenderer(library.get());
    EXPECT_EQ(draw("11", 30, 20, 30.0f).rgb, draw(fresh, "11", 30, 20, 30.0f).rgb);
    // Kerned pairs, a character the face lacks and one beyond ASCII, each drawn once to fill the
    // caches at one size and again at another: the caches must not carry a glyph or a
    // kerning over to the wrong size or the wrong neighbour.
    for (const char* text : {"AVTy\xE4\xB8\x80T\xC3\xA9y", "yTVA\xC3\xA9T",
                             "AV1\xFF"
                             "A"}) {
        for (const float size : {40.0f, 30.0f, 40.0f}) {
            TextRenderer cold = makeTextRenderer(library.get());
            EXPECT_EQ(draw(text, 5, 20, size, 300).rgb, draw(cold, text, 5, 20, size, 300).rgb)
                << text << " at " << size;
        }
    }
}

// Digits laid out from their table land exactly where layOutText puts them, pen fractions,
// kerning and the cut at the right limit included, at the caption size and at others.
TEST_F(TextDrawTest, DigitsLaidOutFromTheirTableMatchLayOutText) {
    std::mt19937 random(20261214);
    for (const float size : {40.0f, 30.0f, 13.7f}) {
        SCOPED_TRACE(size);
        const std::optional<DigitGlyphs> digits = makeDigitGlyphs(renderer, size);
        ASSERT_TRUE(digits.has_value());
        for (int round = 0; round < 500; ++round) {
            std::string text(std::uniform_int_distribution<std::size_t>(1, 20)(random), '0');
            for (char& digit : text) {
                digit = static_cast<char>('0' + random() % 10);
            }
            const std::int64_t x = std::uniform_int_distribution<std::int64_t>(-300, 820)(random);
            const std::int64_t y = std::uniform_int_distribution<std::int64_t>(-50, 850)(random);
            std::vector<PlacedGlyph> expected;
            std::vector<PlacedGlyph> placed;
            ASSERT_FALSE(layOutText(renderer, text, x, y, size, 800, expected));
            layOutDigits(*digits, text, x, y, 800, placed);
            ASSERT_EQ(placed.size(), expected.size()) << text << " at " << x;
            for (std::size_t k = 0; k < placed.size(); ++k) {
                EXPECT_EQ(placed[k].coverage, expected[k].coverage) << text << " " << k;
                EXPECT_EQ(placed[k].left, expected[k].left) << text << " at " << x << " " << k;
                EXPECT_EQ(placed[k].top, expected[k].top) << text << " " << k;
            }
        }
    }
}

TEST_F(TextDrawTest, BandsShowTheirRowsOfTheWholePicture) {
    // The text's squares cover picture rows 83..122; bands above, across, below and past them.
    CanvasBand whole = makeCanvasBand(120, 0, 200, kPaper);
    ASSERT_FALSE(drawText(renderer, whole, "j1", 30, 90, 40.0f, kInk));
    for (const std::int64_t first_row : {60, 100, 110, 123}) {
        CanvasBand band = makeCanvasBand(120, first_row, 40, kPaper);
        ASSERT_FALSE(drawText(renderer, band, "j1", 30, 90, 40.0f, kInk));
        for (std::int64_t y = first_row; y < first_row + 40; ++y) {
            for (std::int64_t x = 0; x < 120; ++x) {
                ASSERT_EQ(pixelAt(band, x, y), pixelAt(whole, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(TextDrawTest, UnusableSizesAreRefused) {
    for (const float size : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 1e6f}) {
        CanvasBand band = makeCanvasBand(20, 0, 20, kPaper);
        EXPECT_TRUE(drawText(renderer, band, "1", 0, 0, size, kInk).has_value()) << size;
        EXPECT_EQ(band.rgb, makeCanvasBand(20, 0, 20, kPaper).rgb) << size;
    }
}

TEST(FontFace, UnloadableFontNamesTheFileAndFreeTypesError) {
    const std::string not_a_font = testing::TempDir() + "not-a-font.ttf";
    std::ofstream(not_a_font) << "plain text, no font tables\n";
    const FreeTypeLibrary library = openFreeTypeLibrary();
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/font.ttf", "FreeType error 1 (cannot open resource)"},
        {not_a_font, "FreeType error 2 (unknown file format)"}};
    for (const auto& [path, freetype_error] : cases) {
        const auto loaded = loadFontFace(library.get(), FontFile{path, 0});
        ASSERT_TRUE(std::holds_alternative<DrawError>(loaded)) << path;
        const std::string& diagnostic = std::get<DrawError>(loaded).diagnostic;
        EXPECT_NE(diagnostic.find("\"" + path + "\""), std::string::npos) << diagnostic;
        EXPECT_NE(diagnostic.find(freetype_error), std::string::npos) << diagnostic;
    }
    std::remove(not_a_font.c_str());
}

TEST(FontFaceDeathTest, EmptyFontconfigConfigurationFindsNoFont) {
    // Fontconfig keeps process-wide state, so the empty configuration is tried in a process of
    // its own, started afresh.
#ifdef LOOPFINDER_TESTS_UNDER_EMULATOR
    GTEST_SKIP() << "starting the test binary afresh needs the emulator, which the death test "
                    "does not know of";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string config = testing::TempDir() + "empty-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n";
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            const FreeTypeLibrary library = openFreeTypeLibrary();
            TextRenderer renderer = makeTextRenderer(library.get());
            CanvasBand band = makeCanvasBand(60, 0, 60, kPaper);
            const auto error = drawText(renderer, band, "1", 10, 10, 40.0f, kInk);
            const bool untouched = band.rgb == makeCanvasBand(60, 0, 60, kPaper).rgb;
            std::fprintf(stderr, "%s\n", error ? error->diagnostic.c_str() : "drawn");
            std::exit(error && untouched ? 0 : 1);
        },
        testing::ExitedWithCode(0), "no font found for the family \"sans-serif\"");
    std::remove(config.c_str());
}

}  // namespace
}  // namespace loopfinder
