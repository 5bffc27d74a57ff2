#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "report/png/png_output.h"

namespace loopfinder {

// libpng writes graph.png's header and its last chunk; these calls stand between its error
// handling by longjmp and the C++ around them.

// Creates libpng's writer for `output`, which must stay where it is while the writer lives: its
// errors are recorded there and everything it writes goes there. False when out of memory;
// whatever was created is in `png` and `info` either way, for png_destroy_write_struct.
bool startLibpng(PngOutput& output, png_structp& png, png_infop& info);

// Writes the signature and IHDR of a width × height 8-bit RGB picture without interlacing.
// False when libpng refuses it, with the reason recorded in the writer's output.
bool guardedWriteHeader(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height);

// Writes one chunk. False when libpng fails, with the reason recorded in the writer's output.
bool guardedWriteChunk(png_structp png, const char* type, const std::uint8_t* data,
                       std::size_t size);

}  // namespace loopfinder
