#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace loopfinder {

struct FreeTypeLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, FreeTypeLibraryDeleter>;

// A FreeType instance with its default modules; null when FreeType cannot start (out of memory).
inline FreeTypeLibrary openFreeTypeLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return nullptr;
    }
    return FreeTypeLibrary(library);
}

}  // namespace loopfinder
