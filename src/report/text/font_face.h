#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <variant>

#include "report/draw_error.h"

namespace loopfinder {

struct FreeTypeFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FreeTypeFaceDeleter>;

// Where a face lives: a font file and the face's index inside it.
struct FontFile {
    std::string path;
    int index = 0;
};

// Asks Fontconfig, through the user's normal configuration, for the regular roman face of the
// family "sans-serif". Every Fontconfig object made on the way is freed again.
std::variant<FontFile, DrawError> findSansSerifFont();

// Opens the face with FreeType; the diagnostic names the file and FreeType's error.
std::variant<FreeTypeFace, DrawError> loadFontFace(FT_Library library, const FontFile& font);

// FreeType's text for an error, or its number when the library was built without the texts.
std::string describeFreeTypeError(FT_Error error);

}  // namespace loopfinder
