#include "report/png/libpng_glue.h"

#include <csetjmp>

namespace loopfinder {

namespace {

// libpng refuses pictures over a million rows unless told otherwise; the PNG format
// allows 2^31 - 1.
constexpr png_uint_32 kLargestDimension = 0x7fffffff;

void recordPngError(png_structp png, const char* message) {
    recordPngFailure(*static_cast<PngOutput*>(png_get_error_ptr(png)), "encode", message);
}

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    recordPngError(png, message);
    png_longjmp(png, 1);
}

// Nothing the encoder warns about concerns the picture, and stderr belongs to the program.
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, std::size_t size) {
    writePngBytes(*static_cast<PngOutput*>(png_get_io_ptr(png)), data, size);
}

// Held bytes go out when the image ends.
void onPngFlush(png_structp) {}

}  // namespace

bool startLibpng(PngOutput& output, png_structp& png, png_infop& info) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, onPngError, onPngWarning);
    if (png != nullptr) {
        info = png_create_info_struct(png);
    }
    if (info == nullptr) {
        return false;
    }
    png_set_write_fn(png, &output, onPngWrite, onPngFlush);
    png_set_user_limits(png, kLargestDimension, kLargestDimension);
    return true;
}

// libpng reports its own errors by longjmp. Every setjmp below sits in a small function
// whose frame holds no object with a destructor, and the error callback builds its message
// in a function that has returned before the jump, so no C++ object is ever jumped over.
// Failed writes to the file never jump: the write callback records the first failure and
// lets libpng carry on into nothing, and every later call returns at once.

bool guardedWriteHeader(png_structp png, png_infop info, std::uint32_t width,
                        std::uint32_t height) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    return true;
}

bool guardedWriteChunk(png_structp png, const char* type, const std::uint8_t* data,
                       std::size_t size) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(type), data, size);
    return true;
}

}  // namespace loopfinder
