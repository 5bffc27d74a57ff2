#include "report/text/text_draw.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "common/utf8_decode.h"

namespace loopfinder {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// Outline coordinates must stay well inside FreeType's ±32767-pixel raster range; glyphs reach
// at most a few ems from their origin.
constexpr float kLargestSize = 4096.0f;
// The text box is 1.24 em high, with 0.24 em of it above the em square.
constexpr float kBoxPerEm = 1.24f;
constexpr float kHeadroomPerEm = 0.24f;

// Decodes the character that starts at `at` and moves past it. A byte that does not start a
// well-formed sequence (overlong, surrogate, beyond U+10FFFF, truncated, stray continuation)
// stands for U+FFFD on its own, and decoding resumes at the next byte.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    if (bytes[0] < 0x80) {
        ++at;
        return bytes[0];
    }
    const std::size_t length = utf8SequenceLength(bytes, text.size() - at);
    if (length == 0) {
        ++at;
        return kReplacementCharacter;
    }
    at += length;
    return decodeUtf8Sequence(bytes, length);
}

std::string describeGlyph(FT_UInt glyph, char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return "glyph " + std::to_string(glyph) + " (for " + code + ")";
}

float fontUnitsToPixels(FT_Pos value, float em, float units_per_em) {
    return static_cast<float>(value) * em / units_per_em;
}

std::optional<DrawError> openFace(TextRenderer& renderer) {
    if (renderer.face) {
        return std::nullopt;
    }
    if (renderer.face_error) {
        return renderer.face_error;
    }
    std::variant<FontFile, DrawError> found = findSansSerifFont();
    if (auto* error = std::get_if<DrawError>(&found)) {
        renderer.face_error = std::move(*error);
        return renderer.face_error;
    }
    const FontFile& font = std::get<FontFile>(found);
    std::variant<FreeTypeFace, DrawError> loaded = loadFontFace(renderer.library, font);
    if (auto* error = std::get_if<DrawError>(&loaded)) {
        renderer.face_error = std::move(*error);
        return renderer.face_error;
    }
    FreeTypeFace& face = std::get<FreeTypeFace>(loaded);
    // Glyphs are scaled from font units by hand, which a bitmap-only font does not have.
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) {
        renderer.face_error = DrawError{"the font \"" + font.path + "\" has no glyph outlines"};
        return renderer.face_error;
    }
    renderer.replacement_glyph = FT_Get_Char_Index(face.get(), kReplacementCharacter);
    renderer.face = std::move(face);
    return std::nullopt;
}

// Rasterises the glyph into a square of `square` pixels whose top edge lies one em above the
// glyph's origin and whose left edge passes through it. The bitmap ignores where the pen is
// inside its pixel, which is what lets one bitmap serve every use of the glyph at this size.
std::variant<RenderedGlyph, DrawError> renderGlyph(const TextRenderer& renderer, FT_UInt glyph,
                                                   char32_t character, float em,
                                                   std::int32_t square) {
    FT_Face face = renderer.face.get();
    const FT_Error error =
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (error != 0) {
        return DrawError{"cannot load " + describeGlyph(glyph, character) +
                         " of the font: " + describeFreeTypeError(error)};
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return DrawError{"cannot render " + describeGlyph(glyph, character) +
                         " of the font: it is not an outline"};
    }
    // Font units (y up) to 26.6 square pixels (y down). The slot's points are scratch space
    // that the next load overwrites, so they are mapped in place.
    const double em_pixels = em;
    const double units_per_em = face->units_per_EM;
    FT_Outline& outline = slot->outline;
    for (short k = 0; k < outline.n_points; ++k) {
        FT_Vector& point = outline.points[k];
        point.x = std::lround(static_cast<double>(point.x) * em_pixels / units_per_em * 64.0);
        point.y = std::lround(
            (em_pixels - static_cast<double>(point.y) * em_pixels / units_per_em) * 64.0);
    }
    RenderedGlyph rendered;
    if (!renderOutlineSpans(renderer.library, outline, PixelBox{0, 0, square, square},
                            rendered.coverage.spans)) {
        return DrawError{"cannot render " + describeGlyph(glyph, character) +
                         " of the font: FreeType's rasteriser refused its outline"};
    }
    indexCoverageRows(rendered.coverage);
    gridCoverage(rendered.coverage);
    rendered.advance =
        fontUnitsToPixels(slot->advance.x, em, static_cast<float>(face->units_per_EM));
    return rendered;
}

// Kerning the face does not give counts as none.
FT_Pos kerningOf(FT_Face face, FT_UInt previous, FT_UInt glyph) {
    FT_Vector kerning{};
    if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kerning) != 0) {
        return 0;
    }
    return kerning.x;
}

constexpr std::int32_t kKerningUnknown = std::numeric_limits<std::int32_t>::min();

// The face's glyph for a character, the replacement glyph when it has none; 0 when it has
// neither, and such a character is left out.
FT_UInt glyphIndex(TextRenderer& renderer, char32_t character) {
    const bool ascii = character < 128;
    if (ascii && renderer.ascii_glyphs[character] != 0) {
        return renderer.ascii_glyphs[character] - 1;
    }
    FT_UInt glyph = FT_Get_Char_Index(renderer.face.get(), character);
    if (glyph == 0) {
        glyph = renderer.replacement_glyph;
    }
    if (ascii) {
        renderer.ascii_glyphs[character] = glyph + 1;
    }
    return glyph;
}

// The kerning between two glyphs in font units, kept at hand for pairs of ASCII characters.
FT_Pos kerningUnits(TextRenderer& renderer, FT_UInt previous, char32_t previous_character,
                    FT_UInt glyph, char32_t character) {
    FT_Face face = renderer.face.get();
    if (character >= 128 || previous_character >= 128) {
        return kerningOf(face, previous, glyph);
    }
    if (renderer.ascii_kerning.empty()) {
        renderer.ascii_kerning.assign(128 * 128, kKerningUnknown);
    }
    std::int32_t& known = renderer.ascii_kerning[previous_character * 128 + character];
    if (known == kKerningUnknown) {
        known = static_cast<std::int32_t>(kerningOf(face, previous, glyph));
    }
    return known;
}

// What one text size of layOutText sets: the em, the font's units per em, the glyph squares
// and the size's half of the glyph cache's key.
struct TextScale {
    float em = 0;
    float units_per_em = 0;
    GlyphSquare square;
    std::uint64_t size_key = 0;
};

// The glyph rendered at the text size, from the cache when it holds it; for a glyph that is not
// among the ASCII characters kept at hand.
std::variant<const RenderedGlyph*, DrawError> renderedGlyph(TextRenderer& renderer, FT_UInt glyph,
                                                            char32_t character,
                                                            const TextScale& scale) {
    const bool ascii = character < 128;
    auto found = renderer.glyphs.find(scale.size_key | glyph);
    if (found == renderer.glyphs.end()) {
        std::variant<RenderedGlyph, DrawError> rendered =
            renderGlyph(renderer, glyph, character, scale.em, scale.square.side);
        if (auto* error = std::get_if<DrawError>(&rendered)) {
            return std::move(*error);
        }
        found = renderer.glyphs
                    .emplace(scale.size_key | glyph, std::move(std::get<RenderedGlyph>(rendered)))
                    .first;
    }
    if (ascii) {
        renderer.ascii_rendered[character] = &found->second;
    }
    return &found->second;
}

}  // namespace

bool textSizeUsable(float size) {
    return size > 0.0f && size <= kLargestSize;
}

GlyphSquare glyphSquare(float size) {
    const float em = size / kBoxPerEm;
    return GlyphSquare{.side = static_cast<std::int32_t>(std::floor(size)),
                       .headroom = static_cast<std::int64_t>(std::floor(kHeadroomPerEm * em))};
}

std::optional<DigitGlyphs> makeDigitGlyphs(TextRenderer& renderer, float size) {
    // Laying out each digit alone renders it into the cache and finds its glyph.
    std::vector<PlacedGlyph> placed;
    for (char digit = '0'; digit <= '9'; ++digit) {
        placed.clear();
        if (layOutText(renderer, std::string_view(&digit, 1), 0, 0, size, 1, placed) ||
            placed.size() != 1 || renderer.ascii_glyphs[static_cast<std::size_t>(digit)] == 0) {
            return std::nullopt;
        }
    }
    FT_Face face = renderer.face.get();
    const float em = size / kBoxPerEm;
    const float units_per_em = static_cast<float>(face->units_per_EM);
    DigitGlyphs glyphs;
    glyphs.square = glyphSquare(size);
    for (std::size_t digit = 0; digit < 10; ++digit) {
        const RenderedGlyph* rendered = renderer.ascii_rendered['0' + digit];
        glyphs.coverage[digit] = &rendered->coverage;
        glyphs.advance[digit] = rendered->advance;
        for (std::size_t previous = 0; previous < 10; ++previous) {
            const FT_Pos kerning = kerningOf(face, renderer.ascii_glyphs['0' + previous] - 1,
                                             renderer.ascii_glyphs['0' + digit] - 1);
            glyphs.kerning[previous * 10 + digit] = fontUnitsToPixels(kerning, em, units_per_em);
        }
    }
    return glyphs;
}

TextRenderer makeTextRenderer(FT_Library library) {
    TextRenderer renderer;
    renderer.library = library;
    return renderer;
}

std::optional<DrawError> layOutText(TextRenderer& renderer, std::string_view text,
                                    std::int64_t anchor_x, std::int64_t anchor_y, float size,
                                    std::int64_t right_limit, std::vector<PlacedGlyph>& out) {
    if (!textSizeUsable(size)) {
        return DrawError{"the text size " + std::to_string(size) + " is out of range"};
    }
    if (auto error = openFace(renderer)) {
        return error;
    }
    const TextScale scale{.em = size / kBoxPerEm,
                          .units_per_em = static_cast<float>(renderer.face->units_per_EM),
                          .square = glyphSquare(size),
                          .size_key = std::uint64_t{std::bit_cast<std::uint32_t>(size)} << 32};
    if (renderer.ascii_rendered_size != size) {
        renderer.ascii_rendered.fill(nullptr);
        renderer.ascii_rendered_size = size;
    }
    GlyphLine line = startLine(anchor_x, anchor_y, scale.square, right_limit);
    FT_UInt previous = 0;
    char32_t previous_character = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t character = nextCharacter(text, at);
        const FT_UInt glyph = glyphIndex(renderer, character);
        if (glyph == 0) {
            continue;
        }
        if (previous != 0) {
            line.pen += fontUnitsToPixels(
                kerningUnits(renderer, previous, previous_character, glyph, character), scale.em,
                scale.units_per_em);
        }
        float left_edge = 0;
        if (!glyphSquareStarts(line, left_edge)) {
            break;
        }
        const RenderedGlyph* cached =
            character < 128 ? renderer.ascii_rendered[character] : nullptr;
        if (cached == nullptr) {
            std::variant<const RenderedGlyph*, DrawError> rendered =
                renderedGlyph(renderer, glyph, character, scale);
            if (auto* error = std::get_if<DrawError>(&rendered)) {
                return std::move(*error);
            }
            cached = std::get<const RenderedGlyph*>(rendered);
        }
        placeGlyph(line, left_edge, cached->coverage, cached->advance, out);
        previous = glyph;
        previous_character = character;
    }
    return std::nullopt;
}

}  // namespace loopfinder
