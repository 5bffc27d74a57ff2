#include "report/text/font_face.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace loopfinder {

namespace {

constexpr char kFamily[] = "sans-serif";

struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcConfigHandle = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternHandle = std::unique_ptr<FcPattern, FcPatternDeleter>;

DrawError noFontFound() {
    return DrawError{std::string("no font found for the family \"") + kFamily + "\""};
}

DrawError outOfMemory() {
    return DrawError{std::string("cannot look up a font for the family \"") + kFamily +
                     "\": Fontconfig ran out of memory"};
}

// Fontconfig answers a refused allocation inside its configuration or its font list with a
// configuration that knows fewer fonts, or none, and says so only on standard error. A lookup
// that found nothing is put down to memory when memory is still refused right after it, by any
// of the allocation calls Fontconfig makes.
DrawError noMatch() {
    constexpr std::size_t kProbe = 64 << 10;
    void* const probes[] = {std::malloc(kProbe), std::calloc(1, kProbe),
                            std::realloc(nullptr, kProbe)};
    bool refused = false;
    for (void* probe : probes) {
        refused = refused || probe == nullptr;
        std::free(probe);
    }
    return refused ? outOfMemory() : noFontFound();
}

// One lookup through a configuration of its own; nothing when Fontconfig found no font.
std::optional<std::variant<FontFile, DrawError>> lookUpSansSerifFont() {
    // Fontconfig returns null or false from these calls only when it cannot allocate.
    const FcConfigHandle config(FcInitLoadConfigAndFonts());
    const FcPatternHandle wanted(FcPatternCreate());
    if (!config || !wanted) {
        return outOfMemory();
    }
    const auto* family = reinterpret_cast<const FcChar8*>(kFamily);
    if (!FcPatternAddString(wanted.get(), FC_FAMILY, family) ||
        !FcPatternAddInteger(wanted.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) ||
        !FcPatternAddInteger(wanted.get(), FC_SLANT, FC_SLANT_ROMAN) ||
        !FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern)) {
        return outOfMemory();
    }
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const FcPatternHandle match(FcFontMatch(config.get(), wanted.get(), &result));
    if (!match && result == FcResultOutOfMemory) {
        return outOfMemory();
    }
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
        file == nullptr) {
        return std::nullopt;
    }
    int index = 0;
    // A font without an index entry holds its face first.
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    // The path is copied out before the match that owns it is destroyed.
    return FontFile{std::string(reinterpret_cast<const char*>(file)), index};
}

}  // namespace

// A single refused allocation can leave Fontconfig with a configuration that knows no font, so a
// lookup that found none is made once more before it is believed.
std::variant<FontFile, DrawError> findSansSerifFont() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto found = lookUpSansSerifFont()) {
            return std::move(*found);
        }
    }
    return noMatch();
}

std::variant<FreeTypeFace, DrawError> loadFontFace(FT_Library library, const FontFile& font) {
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Face(library, font.path.c_str(), font.index, &face);
    if (error != 0) {
        return DrawError{"cannot load the font \"" + font.path + "\" (face " +
                         std::to_string(font.index) + "): " + describeFreeTypeError(error)};
    }
    return FreeTypeFace(face);
}

namespace {

// FreeType's texts as its header lists them, for builds of the library that leave them out of
// FT_Error_String (Debian's does).
struct FreeTypeErrorText {
    int code;
    const char* text;
};

#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
constexpr FreeTypeErrorText kFreeTypeErrorTexts[] =
#include FT_ERRORS_H

}  // namespace

std::string describeFreeTypeError(FT_Error error) {
    std::string text = "FreeType error " + std::to_string(error);
    const char* meaning = FT_Error_String(error);
    for (const FreeTypeErrorText& known : kFreeTypeErrorTexts) {
        if (meaning != nullptr) {
            break;
        }
        if (known.code == error) {
            meaning = known.text;
        }
    }
    if (meaning != nullptr) {
        text += " (";
        text += meaning;
        text += ")";
    }
    return text;
}

}  // namespace loopfinder
